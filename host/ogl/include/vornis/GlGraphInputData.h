#pragma once

namespace vornis {

class Graph;
class ColorProperty;
class StringProperty;
class LayoutProperty;
class SizeProperty;
class DoubleProperty;

/// The graph a composite renders and the properties it renders it from.
/// It does not own them. Any of the properties may be null; the renderer
/// then uses a default (grey fill, black border and edges, no label,
/// position (0,0,0), size (1,1,1), no rotation).
class GlGraphInputData {
 public:
  /// Takes graph's properties "viewColor", "viewBorderColor", "viewLabel",
  /// "viewLayout", "viewSize" and "viewRotation" through
  /// graph->getProperty<T>(name), which creates the missing ones (on a
  /// decorator they are those of the decorated graph). A null graph gives
  /// null properties.
  explicit GlGraphInputData(Graph* graph);

  Graph* getGraph() const { return graph; }
  /// Changes the graph only; the properties stay as they are.
  void setGraph(Graph* graph) { this->graph = graph; }

  /// Fill colour of nodes and colour of edges.
  ColorProperty* getElementColor() const { return color; }
  void setElementColor(ColorProperty* property) { color = property; }
  ColorProperty* getElementBorderColor() const { return borderColor; }
  void setElementBorderColor(ColorProperty* property) { borderColor = property; }
  StringProperty* getElementLabel() const { return label; }
  void setElementLabel(StringProperty* property) { label = property; }
  /// Node positions; edge values are bend points.
  LayoutProperty* getElementLayout() const { return layout; }
  void setElementLayout(LayoutProperty* property) { layout = property; }
  SizeProperty* getElementSize() const { return size; }
  void setElementSize(SizeProperty* property) { size = property; }
  /// Node rotation in degrees, counter-clockwise around the node's centre.
  DoubleProperty* getElementRotation() const { return rotation; }
  void setElementRotation(DoubleProperty* property) { rotation = property; }

 private:
  Graph* graph;
  ColorProperty* color = nullptr;
  ColorProperty* borderColor = nullptr;
  StringProperty* label = nullptr;
  LayoutProperty* layout = nullptr;
  SizeProperty* size = nullptr;
  DoubleProperty* rotation = nullptr;
};

}  // namespace vornis
