#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Edge.h>
#include <vornis/ElementType.h>
#include <vornis/Node.h>

namespace vornis {

class Camera;
class GlGraphInputData;
class GlGraphRenderingParameters;

/// Draws and picks the graph of a composite. The composite owns its
/// renderer, hands it its input data and parameters on every call, and
/// calls invalidate() when the graph or an input property has changed.
class GlGraphRenderer {
 public:
  GlGraphRenderer() = default;
  GlGraphRenderer(const GlGraphRenderer&) = delete;
  GlGraphRenderer& operator=(const GlGraphRenderer&) = delete;
  virtual ~GlGraphRenderer() = default;

  /// Draws with the current GL matrices; camera (may be null) sizes the
  /// marks and labels. lod is the composite's (see GlSimpleEntity::draw):
  /// the default renderer draws alike at every value.
  virtual void draw(const GlGraphInputData& data, const GlGraphRenderingParameters& parameters,
                    float lod, const Camera* camera) = 0;
  /// Finds the element under window point (x, y) (OpenGL window
  /// coordinates, y up) as camera shows it: nodes first, topmost first, then
  /// edges within a few pixels. Needs no GL context.
  virtual bool pick(const GlGraphInputData& data, const Camera& camera, float x, float y,
                    bool pickNodes, bool pickEdges, ElementType& type, unsigned int& id) = 0;
  /// The box of the nodes (with their sizes and rotations) and edge bends.
  virtual BoundingBox getBoundingBox(const GlGraphInputData& data) = 0;
  /// The largest width or height of a node, in world units (0 without nodes).
  virtual float getMaxNodeExtent(const GlGraphInputData& data) = 0;
  /// The largest thinner side of a node (the smaller of its width and
  /// height), in world units: how far a view may magnify before some node
  /// is too big to be seen whole, also where nodes are long bars. By
  /// default the largest extent.
  virtual float getMaxNodeThickness(const GlGraphInputData& data) { return getMaxNodeExtent(data); }

  /// The graph or an input property changed: cached geometry is stale.
  virtual void invalidate() = 0;
  /// Only the colour or border colour of one element changed (n or e is
  /// valid): a renderer may patch it in place; by default it invalidates.
  virtual void colorChanged(const GlGraphInputData& data, node n, edge e) { invalidate(); }
};

}  // namespace vornis
