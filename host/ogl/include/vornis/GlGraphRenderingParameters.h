#pragma once
#include <vornis/Color.h>

namespace vornis {

/// How a composite draws its graph: a value type, copied between composites.
/// Changing it never rebuilds the composite's vertex arrays.
class GlGraphRenderingParameters {
 public:
  bool isDisplayNodes() const { return displayNodes; }
  void setDisplayNodes(bool display) { displayNodes = display; }
  bool isDisplayEdges() const { return displayEdges; }
  void setDisplayEdges(bool display) { displayEdges = display; }
  /// Node borders, drawn in the border colour over the fill.
  bool isDisplayNodeBorders() const { return displayNodeBorders; }
  void setDisplayNodeBorders(bool display) { displayNodeBorders = display; }
  bool isViewNodeLabel() const { return viewNodeLabel; }
  void setViewNodeLabel(bool view) { viewNodeLabel = view; }
  /// Edges drawn as elbows: across at the height of their upper end, then
  /// straight down to the lower end (a phylogram's rectangular branches).
  /// Off: straight from end to end. Bent edges keep their bends.
  bool isElbowEdges() const { return elbowEdges; }
  void setElbowEdges(bool elbows) { elbowEdges = elbows; }

  /// A label is offered only for nodes at least this many pixels high on
  /// screen (0: any node; its label then goes beside it where it has room).
  int getMinLabelPixelHeight() const { return minLabelPixelHeight; }
  void setMinLabelPixelHeight(int pixels) { minLabelPixelHeight = pixels; }
  /// At most this many label candidates per frame (the heaviest nodes: the
  /// largest subtrees).
  int getMaxLabelsPerFrame() const { return maxLabelsPerFrame; }
  void setMaxLabelsPerFrame(int count) { maxLabelsPerFrame = count; }
  const Color& getLabelColor() const { return labelColor; }
  void setLabelColor(const Color& color) { labelColor = color; }

  /// Width in pixels of edges and node borders.
  float getLineWidth() const { return lineWidth; }
  void setLineWidth(float width) { lineWidth = width; }

 private:
  bool displayNodes = true;
  bool displayEdges = true;
  bool displayNodeBorders = true;
  bool viewNodeLabel = true;
  bool elbowEdges = false;
  int minLabelPixelHeight = 0;
  int maxLabelsPerFrame = 4000;
  Color labelColor{0, 0, 0, 255};
  float lineWidth = 1.f;
};

}  // namespace vornis
