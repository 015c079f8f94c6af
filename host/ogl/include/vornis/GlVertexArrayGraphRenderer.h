#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/GlGraphRenderer.h>
#include <cstddef>
#include <memory>

namespace vornis {

/// The default renderer of a composite, with the fixed-function pipeline.
/// Nodes are squares of their size at their position, turned by their
/// rotation, filled in their colour and outlined (at least 2 pixels wide)
/// in their border colour; edges are lines (through their bends) in their
/// colour, under the nodes. Labels go to the scene's GlLabelBoard (or, for
/// a camera without a scene, are placed and drawn at once).
///
/// A frame costs what is on screen, not the graph's size: the renderer
/// keeps an index of the drawing by levels (rows of nodes of equal y, bands
/// of edges between two rows) and draws about one mark per pixel where
/// elements crowd; a node far smaller than a pixel still gets a mark of
/// about 3 pixels. Picking uses the same index: logarithmic in the graph,
/// linear in the elements near the point. docs/renderer.md describes how a
/// frame is collected.
///
/// The index is rebuilt on the first use after invalidate() (linear in the
/// graph's elements), from the elements the graph enumerates; elements
/// that are not (or no longer) elements of the graph or of its root are
/// skipped. A colour change of one element patches it in constant time.
class GlVertexArrayGraphRenderer : public GlGraphRenderer {
 public:
  GlVertexArrayGraphRenderer();
  ~GlVertexArrayGraphRenderer() override;

  void draw(const GlGraphInputData& data, const GlGraphRenderingParameters& parameters, float lod,
            const Camera* camera) override;
  bool pick(const GlGraphInputData& data, const Camera& camera, float x, float y, bool pickNodes,
            bool pickEdges, ElementType& type, unsigned int& id) override;
  BoundingBox getBoundingBox(const GlGraphInputData& data) override;
  float getMaxNodeExtent(const GlGraphInputData& data) override;
  float getMaxNodeThickness(const GlGraphInputData& data) override;
  void invalidate() override;
  /// Rewrites the element's colours in the index, in constant time.
  void colorChanged(const GlGraphInputData& data, node n, edge e) override;

  /// Builds the index now if it is stale.
  void update(const GlGraphInputData& data);

  // Figures for tests and benchmarks.
  /// How many times the index was built.
  unsigned int getBuildCount() const;
  /// Nodes and edges in the index (as of the last build).
  std::size_t getNodeCount() const;
  std::size_t getEdgeCount() const;
  /// Rows of the index (levels of a layered layout).
  std::size_t getRowCount() const;
  /// Bytes held by the index (capacities).
  std::size_t memoryBytes() const;
  /// Label candidates the last frame submitted.
  int getLastLabelCount() const;
  /// Node and edge marks the last frame drew (spans and runs count once).
  std::size_t getLastNodeMarks() const;
  std::size_t getLastEdgeMarks() const;
  /// Primitives (quads and lines) the last frame handed to GL for its marks.
  std::size_t getLastPrimitives() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts;
};

}  // namespace vornis
