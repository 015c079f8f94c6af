#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/GlGraphInputData.h>
#include <vornis/GlGraphRenderingParameters.h>
#include <vornis/GlSimpleEntity.h>
#include <vornis/Observable.h>
#include <vornis/SelectedEntity.h>
#include <memory>

namespace vornis {

class Graph;
class GlGraphRenderer;

/// An entity that draws a graph (its own elements, as the graph enumerates
/// them, so a composite over a decorator shows the decorator's elements)
/// from its input data and rendering parameters.
///
/// The composite listens to its graph, its graph's root and its input
/// properties; an element added or deleted or a value changed makes the
/// renderer rebuild its arrays before the next frame or pick. Replacing an
/// input property (getInputData()->setElementColor(...)) is noticed at the
/// next frame or pick. A graph or property that is destroyed is dropped
/// (the composite then draws nothing, or uses the default value).
///
/// It does not own the graph or the properties; it owns its renderer.
class GlGraphComposite : public GlSimpleEntity, public Observable {
 public:
  /// A composite over graph with the default input data for it; the
  /// renderer (a GlVertexArrayGraphRenderer when null) is owned.
  explicit GlGraphComposite(Graph* graph, GlGraphRenderer* renderer = nullptr);
  ~GlGraphComposite() override;

  Graph* getGraph() const { return inputData.getGraph(); }
  GlGraphInputData* getInputData() { return &inputData; }
  const GlGraphInputData* getInputData() const { return &inputData; }

  const GlGraphRenderingParameters& getRenderingParameters() const { return parameters; }
  void setRenderingParameters(const GlGraphRenderingParameters& parameters) {
    this->parameters = parameters;
  }
  GlGraphRenderingParameters* getRenderingParametersPointer() { return &parameters; }

  GlGraphRenderer* getRenderer() const { return renderer.get(); }

  /// Draws with the current GL matrices, which the caller has loaded with
  /// camera->initGl(); the camera sizes the labels (none when it is null).
  void draw(float lod, Camera* camera) override;
  BoundingBox getBoundingBox() const override;
  /// The largest width or height of a node in world units (0 without nodes).
  float getMaxNodeExtent() const;
  /// The largest thinner side (smaller of width and height) of a node, in
  /// world units (0 without nodes): the size that bounds magnification.
  float getMaxNodeThickness() const;

  /// The element under the widget point (x from the left, y down from the
  /// TOP of the viewport) as camera shows it: nodes first, the topmost
  /// (last drawn) first, then edges within a few pixels. Costs time linear
  /// in the graph and needs no GL context. On a miss, result is left as it was.
  bool pickNodesEdges(const Camera& camera, int x, int y, bool pickNodes, bool pickEdges,
                      SelectedEntity& result) const;

  void treatEvent(const Event& event) override;

 private:
  /// Follows the graph and properties the input data now names.
  void syncInputs() const;
  void stopListening() const;

  GlGraphInputData inputData;
  GlGraphRenderingParameters parameters;
  std::unique_ptr<GlGraphRenderer> renderer;

  // What the composite currently listens to (dropped when destroyed).
  struct Listened {
    Graph* graph = nullptr;
    Graph* root = nullptr;
    const Observable* properties[6] = {};
  };
  mutable Listened listened;
};

}  // namespace vornis
