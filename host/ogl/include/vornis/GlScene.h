#pragma once
#include <vornis/Color.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/Viewport.h>
#include <string>
#include <vector>

namespace vornis {

class GlLayer;
class GlGraphComposite;

/// Named layers drawn in order into a viewport over a background colour.
///
/// The scene is created with the layer "Main" (a 3D camera), which always
/// exists unless replaced by another layer of that name. The scene owns its
/// layers; the layers do not own their entities.
class GlScene {
 public:
  GlScene();
  ~GlScene();
  GlScene(const GlScene&) = delete;
  GlScene& operator=(const GlScene&) = delete;

  /// The layer of that name, or null.
  GlLayer* getLayer(const std::string& name) const;
  /// Takes ownership and draws the layer after the existing ones. A layer
  /// with the same name is replaced and destroyed; null is ignored.
  void addLayer(GlLayer* layer);
  /// The layers in drawing order.
  const std::vector<GlLayer*>& getLayers() const { return layers; }

  void setViewport(const Viewport& viewport) { this->viewport = viewport; }
  void setViewport(int x, int y, int width, int height) { viewport = {x, y, width, height}; }
  const Viewport& getViewport() const { return viewport; }

  void setBackgroundColor(const Color& color) { background = color; }
  const Color& getBackgroundColor() const { return background; }

  /// Clears colour, depth and stencil of the viewport with the background
  /// colour, then draws every visible layer with its camera, then the
  /// labels the graphs submitted (unless the board is deferred to a widget).
  void draw();

  /// The labels of the frame: graph composites drawn with a camera of this
  /// scene submit theirs here.
  GlLabelBoard& getLabelBoard() { return labelBoard; }

  /// The composite that draws the view's graph (set by the view; not owned).
  /// This stays the view's composite while something else is put for a
  /// moment under the name "graph" of the layer "Main" (a pick).
  void setGlGraphComposite(GlGraphComposite* composite) { graphComposite = composite; }
  GlGraphComposite* getGlGraphComposite() const { return graphComposite; }

  /// Fits the camera of "Main" to the bounding box of its entities, with a
  /// 5% margin; nothing happens when "Main" is missing or empty.
  void centerScene();

 private:
  std::vector<GlLayer*> layers;
  Viewport viewport{0, 0, 1, 1};
  Color background{255, 255, 255, 255};
  GlGraphComposite* graphComposite = nullptr;
  GlLabelBoard labelBoard;
};

}  // namespace vornis
