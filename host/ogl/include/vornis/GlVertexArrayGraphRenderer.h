#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <vornis/GlGraphRenderer.h>
#include <cstddef>
#include <vector>

namespace vornis {

/// The default renderer of a composite: client-side vertex arrays drawn with
/// the fixed-function pipeline. Nodes are squares of their size at their
/// position, turned by their rotation, filled in their colour and outlined
/// in their border colour; edges are lines (through their bends) in their
/// colour, under the nodes; labels are drawn in the nodes that are large
/// enough on screen.
///
/// The arrays are rebuilt on the first use after invalidate(), from the
/// elements the graph enumerates; elements that are not (or no longer)
/// elements of the graph or of its root are skipped. A frame then costs no
/// allocation and no per-element virtual call, and a colour change of one
/// element (a hover highlight) patches the arrays instead of rebuilding them.
class GlVertexArrayGraphRenderer : public GlGraphRenderer {
 public:
  GlVertexArrayGraphRenderer() = default;

  void draw(const GlGraphInputData& data, const GlGraphRenderingParameters& parameters, float lod,
            const Camera* camera) override;
  bool pick(const GlGraphInputData& data, const Camera& camera, float x, float y, bool pickNodes,
            bool pickEdges, ElementType& type, unsigned int& id) override;
  BoundingBox getBoundingBox(const GlGraphInputData& data) override;
  float getMaxNodeExtent(const GlGraphInputData& data) override;
  void invalidate() override { stale = true; }
  /// Rewrites the element's colours in the arrays, in constant time.
  void colorChanged(const GlGraphInputData& data, node n, edge e) override;

  /// Builds the arrays now if they are stale.
  void update(const GlGraphInputData& data);
  /// How many times the arrays were built (for tests and benchmarks).
  unsigned int getBuildCount() const { return buildCount; }
  /// Nodes and edges in the arrays (as of the last build).
  std::size_t getNodeCount() const { return nodeIds.size(); }
  std::size_t getEdgeCount() const { return edgeIds.size(); }
  /// Labels drawn by the last frame.
  int getLastLabelCount() const { return lastLabelCount; }

 private:
  void build(const GlGraphInputData& data);
  void buildNodes(const GlGraphInputData& data);
  void buildEdges(const GlGraphInputData& data);
  void drawLabels(const GlGraphInputData& data, const GlGraphRenderingParameters& parameters,
                  const Camera& camera);
  bool pickNode(const Camera& camera, float x, float y, unsigned int& id) const;
  bool pickEdge(const Camera& camera, float x, float y, unsigned int& id) const;

  bool stale = true;
  unsigned int buildCount = 0;
  int lastLabelCount = 0;
  BoundingBox box;
  float maxNodeExtent = 0.f;  // largest node width or height, for the label cut-off

  // Nodes in drawing order: four corners each (counter-clockwise), their
  // fill and border colours, and the node id.
  std::vector<Coord> nodeCorners;
  std::vector<Color> nodeFill;
  std::vector<Color> nodeBorder;
  std::vector<unsigned int> nodeIds;
  std::vector<unsigned int> nodeIndex;  // by node id: its place in the arrays, or none
  // Edges as line segments: two points per segment, two colours, and the
  // first segment of every edge (edgeFirstSegment[i] .. [i + 1]).
  std::vector<Coord> segmentPoints;
  std::vector<Color> segmentColors;
  std::vector<unsigned int> edgeIds;
  std::vector<unsigned int> edgeFirstSegment;
  std::vector<unsigned int> edgeIndex;  // by edge id: its place in edgeIds, or none
};

}  // namespace vornis
