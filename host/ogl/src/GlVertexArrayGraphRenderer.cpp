/*
 * Draws a graph from a level index that is built once and reused until invalidate(). A frame
 * brings the index up to date, collects the marks to show through the camera, fills and submits
 * the buffers, and then hands the node labels to a board. Picking and the size queries also update
 * the index first, so they work before any drawing. The counters only report what the last build
 * or frame left and never start a build.
 */
#include <vornis/GlVertexArrayGraphRenderer.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlGraphInputData.h>
#include <vornis/GlGraphRenderingParameters.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlScene.h>
#include <vornis/internal/WindowMapping.h>

#include "DefaultColours.h"
#include "FrameCollector.h"
#include "GraphPicker.h"
#include "LabelCandidates.h"
#include "LevelIndex.h"
#include "LevelIndexBuilder.h"
#include "MarkBuffers.h"

namespace vornis {

// The renderer's parts: the level index of the drawing, and what each frame
// makes of it (docs/renderer.md).
struct GlVertexArrayGraphRenderer::Parts {
  LevelIndex index;
  FrameCollector collector;
  MarkBuffers buffers;
  LabelCandidates labels;
  std::unique_ptr<GlLabelBoard> ownBoard;  // for cameras without a scene
  // True from the start, so the first use builds the index.
  bool stale = true;
  unsigned int buildCount = 0;
  int lastLabelCount = 0;
  std::size_t lastPrimitives = 0;
};

GlVertexArrayGraphRenderer::GlVertexArrayGraphRenderer() : parts(std::make_unique<Parts>()) {}
// Defined here because the unique_ptr needs the complete Parts to delete it.
GlVertexArrayGraphRenderer::~GlVertexArrayGraphRenderer() = default;

void GlVertexArrayGraphRenderer::invalidate() {
  parts->stale = true;
}

// The only place that builds. Changes in the data go unnoticed until invalidate() or, for colours
// alone, colorChanged(), so methods that read the index for a caller's data call this first.
void GlVertexArrayGraphRenderer::update(const GlGraphInputData& data) {
  if (!parts->stale) return;
  parts->stale = false;
  ++parts->buildCount;
  LevelIndexBuilder::build(data, parts->index);
}

// Patches the colours of one node, one edge or both in the built index, which avoids a rebuild. An
// invalid element, or one the index does not hold, is skipped.
void GlVertexArrayGraphRenderer::colorChanged(const GlGraphInputData& data, node n, edge e) {
  if (parts->stale) return;  // the next build reads every colour anyway
  LevelIndex& index = parts->index;
  const unsigned int slot = n.isValid() ? index.nodes.ids.placeOf(n.id) : node::INVALID_ID;
  if (slot != node::INVALID_ID) {
    const ColorProperty* fill = data.getElementColor();
    const ColorProperty* border = data.getElementBorderColor();
    // Without a property the default colour is stored.
    index.nodes.fill.set(slot, fill ? fill->getNodeValue(n) : DEFAULT_FILL);
    index.nodes.border.set(slot, border ? border->getNodeValue(n) : DEFAULT_BORDER);
  }
  const unsigned int place = e.isValid() ? index.edges.ids.placeOf(e.id) : node::INVALID_ID;
  if (place != node::INVALID_ID) {
    const ColorProperty* colors = data.getElementColor();
    index.edges.colour.set(place, colors ? colors->getEdgeValue(e) : DEFAULT_EDGE);
  }
}

void GlVertexArrayGraphRenderer::draw(const GlGraphInputData& data,
                                      const GlGraphRenderingParameters& parameters, float,
                                      const Camera* camera) {
  update(data);
  Parts& p = *parts;
  // Reset first, since the return before the labels would otherwise leave the previous frame's
  // count.
  p.lastLabelCount = 0;
  AxisMapping m;
  Viewport vp;
  if (camera) {
    const WindowMapping mapping(*camera);
    vp = mapping.getViewport();
    m = mapping.axes();
  }
  const bool nodes = parameters.isDisplayNodes(), edges = parameters.isDisplayEdges();
  const bool elbows = parameters.isElbowEdges();
  // Only an axis-aligned mapping lets the collector choose by the viewport; through any other view
  // it takes all the elements of the kinds shown.
  if (m.aligned)
    p.collector.collect(p.index, m, vp, nodes, edges, elbows);
  else
    p.collector.collectAll(p.index, nodes, edges);
  p.buffers.fill(p.collector.frame(), p.index, m, elbows);
  p.lastPrimitives = p.buffers.primitiveCount();
  p.buffers.submit(parameters);

  // Labels are placed through the axis mapping, so a view that is not aligned gets none.
  if (!camera || !m.aligned || !nodes || !parameters.isViewNodeLabel() || !data.getElementLabel())
    return;
  // The scene began the board before drawing its layers and draws it after them, so labels are
  // only submitted here.
  if (GlScene* scene = camera->getScene()) {
    p.lastLabelCount = p.labels.submit(p.index, data, parameters, m, scene->getLabelBoard());
    return;
  }
  // No scene to gather the frame's labels: place and draw them now.
  if (!p.ownBoard) p.ownBoard = std::make_unique<GlLabelBoard>();
  // Goes through the same begin, submit and draw steps that GlScene::draw() takes with its own
  // board.
  p.ownBoard->beginScene();
  p.lastLabelCount = p.labels.submit(p.index, data, parameters, m, *p.ownBoard);
  p.ownBoard->draw(vp);
}

// A node at the point wins over an edge there. If nothing is hit, type and id keep their values.
bool GlVertexArrayGraphRenderer::pick(const GlGraphInputData& data, const Camera& camera, float x,
                                      float y, bool pickNodes, bool pickEdges, ElementType& type,
                                      unsigned int& id) {
  update(data);
  const WindowMapping mapping(camera);
  // The picker keeps references to the index and the mapping, so the mapping has to be a named
  // local that outlives it.
  const GraphPicker picker(parts->index, mapping);
  // With a pixel size of zero or less nodes are passed over, but edges can still be picked.
  if (pickNodes && camera.getPixelSize() > 0.0 && picker.pickNode(x, y, id)) {
    type = NODE;
    return true;
  }
  if (pickEdges && picker.pickEdge(x, y, id)) {
    type = EDGE;
    return true;
  }
  return false;
}

BoundingBox GlVertexArrayGraphRenderer::getBoundingBox(const GlGraphInputData& data) {
  update(data);
  return parts->index.box;
}

float GlVertexArrayGraphRenderer::getMaxNodeExtent(const GlGraphInputData& data) {
  update(data);
  return parts->index.nodes.maxExtent;
}

float GlVertexArrayGraphRenderer::getMaxNodeThickness(const GlGraphInputData& data) {
  update(data);
  return parts->index.nodes.maxThickness;
}

unsigned int GlVertexArrayGraphRenderer::getBuildCount() const {
  return parts->buildCount;
}
std::size_t GlVertexArrayGraphRenderer::getNodeCount() const {
  return parts->index.nodes.count;
}
std::size_t GlVertexArrayGraphRenderer::getEdgeCount() const {
  return parts->index.edges.count;
}
std::size_t GlVertexArrayGraphRenderer::getRowCount() const {
  return parts->index.rows.size();
}
std::size_t GlVertexArrayGraphRenderer::memoryBytes() const {
  return parts->index.memoryBytes();
}
int GlVertexArrayGraphRenderer::getLastLabelCount() const {
  return parts->lastLabelCount;
}
std::size_t GlVertexArrayGraphRenderer::getLastNodeMarks() const {
  return parts->collector.frame().nodeMarks();
}
std::size_t GlVertexArrayGraphRenderer::getLastEdgeMarks() const {
  return parts->collector.frame().allEdgeMarks();
}
std::size_t GlVertexArrayGraphRenderer::getLastPrimitives() const {
  return parts->lastPrimitives;
}

}  // namespace vornis
