#include <vornis/GlVertexArrayGraphRenderer.h>

#include <GL/gl.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphInputData.h>
#include <vornis/GlGraphRenderingParameters.h>
#include <vornis/GlTextureCache.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <cmath>

#include "Matrix.h"
#include "TextDrawing.h"

namespace vornis {

static_assert(sizeof(Coord) == 3 * sizeof(float), "Coord is handed to glVertexPointer");
static_assert(sizeof(Color) == 4, "Color is handed to glColorPointer");

namespace {

const Color defaultFill(200, 200, 200, 255);
const Color defaultBorder(0, 0, 0, 255);
const Color defaultEdge(0, 0, 0, 255);
constexpr float nodePickTolerance = 1.f;  // pixels
constexpr float edgePickTolerance = 3.f;  // pixels
constexpr float labelBoxShare = 0.9f;     // of the node box a label may use
constexpr double tinyNodePixels = 1.5;
constexpr unsigned int noIndex = 0xFFFFFFFFu;  // below this on screen, nodes are drawn as points

bool finite(const Vec3f& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// World to window coordinates: the rows of the model-view-projection matrix
// that give x, y and w, applied inline (picking projects every element).
class Projector {
 public:
  explicit Projector(const Camera& camera) : viewport(camera.getViewport()) {
    viewport.width = std::max(viewport.width, 1);
    viewport.height = std::max(viewport.height, 1);
    Matrix p, m;
    p.m = camera.getProjectionMatrix();
    m.m = camera.getModelviewMatrix();
    Matrix mvp = p * m;
    const int rows[3] = {0, 1, 3};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) row[r][c] = mvp.at(rows[r], c);
  }
  void project(const Coord& p, float& x, float& y) const {
    float cx = row[0][0] * p.x + row[0][1] * p.y + row[0][2] * p.z + row[0][3];
    float cy = row[1][0] * p.x + row[1][1] * p.y + row[1][2] * p.z + row[1][3];
    float w = row[2][0] * p.x + row[2][1] * p.y + row[2][2] * p.z + row[2][3];
    if (w == 0.f) w = 1.f;
    x = viewport.x + (cx / w + 1.f) * viewport.width / 2.f;
    y = viewport.y + (cy / w + 1.f) * viewport.height / 2.f;
  }
  const Viewport& getViewport() const { return viewport; }

 private:
  Viewport viewport;
  float row[3][4];
};

float squaredDistanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float length2 = dx * dx + dy * dy;
  float t = length2 > 0.f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.f;
  t = std::clamp(t, 0.f, 1.f);
  float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return cx * cx + cy * cy;
}

// Whether (px, py) is inside the convex quad or within tolerance of its sides.
bool hitsQuad(const float (&qx)[4], const float (&qy)[4], float px, float py, float tolerance) {
  bool positive = false, negative = false;
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    float side = (qx[j] - qx[i]) * (py - qy[i]) - (qy[j] - qy[i]) * (px - qx[i]);
    if (side > 0.f) positive = true;
    if (side < 0.f) negative = true;
  }
  if (!(positive && negative)) return true;
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    if (squaredDistanceToSegment(px, py, qx[i], qy[i], qx[j], qy[j]) <= tolerance * tolerance)
      return true;
  }
  return false;
}

}  // namespace

void GlVertexArrayGraphRenderer::update(const GlGraphInputData& data) {
  if (stale) build(data);
}

void GlVertexArrayGraphRenderer::build(const GlGraphInputData& data) {
  stale = false;
  ++buildCount;
  box = BoundingBox();
  maxNodeExtent = 0.f;
  nodeCorners.clear();
  nodeFill.clear();
  nodeBorder.clear();
  nodeIds.clear();
  segmentPoints.clear();
  segmentColors.clear();
  edgeIds.clear();
  edgeFirstSegment.assign(1, 0u);
  nodeIndex.clear();
  edgeIndex.clear();
  if (!data.getGraph()) return;
  buildNodes(data);
  buildEdges(data);
}

void GlVertexArrayGraphRenderer::buildNodes(const GlGraphInputData& data) {
  const Graph* graph = data.getGraph();
  const Graph* root = graph->getRoot();
  const LayoutProperty* layout = data.getElementLayout();
  const SizeProperty* sizes = data.getElementSize();
  const DoubleProperty* rotation = data.getElementRotation();
  const ColorProperty* fill = data.getElementColor();
  const ColorProperty* border = data.getElementBorderColor();
  std::size_t expected = graph->numberOfNodes();
  nodeCorners.reserve(4 * expected);
  nodeFill.reserve(4 * expected);
  nodeBorder.reserve(4 * expected);
  nodeIds.reserve(expected);

  Iterator<node>* it = graph->getNodes();
  while (it->hasNext()) {
    node n = it->next();
    // A decorator may still list an element its graph has lost.
    if (!root || !root->isElement(n) || (graph != root && !graph->isElement(n))) continue;
    Coord position = layout ? layout->getNodeValue(n) : Coord();
    Size size = sizes ? sizes->getNodeValue(n) : Size(1.f, 1.f, 1.f);
    double degrees = rotation ? rotation->getNodeValue(n) : 0.0;
    if (!finite(position) || !finite(size) || !std::isfinite(degrees)) continue;
    float halfW = std::fabs(size.getW()) / 2.f, halfH = std::fabs(size.getH()) / 2.f;
    float c = 1.f, s = 0.f;
    if (degrees != 0.0) {
      c = float(std::cos(degrees * M_PI / 180.0));
      s = float(std::sin(degrees * M_PI / 180.0));
    }
    const float corners[4][2] = {
        {-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    for (const auto& corner : corners) {
      Coord p(position.x + corner[0] * c - corner[1] * s,
              position.y + corner[0] * s + corner[1] * c, position.z);
      nodeCorners.push_back(p);
      box.expand(p);
    }
    Color fillColor = fill ? fill->getNodeValue(n) : defaultFill;
    Color borderColor = border ? border->getNodeValue(n) : defaultBorder;
    nodeFill.insert(nodeFill.end(), 4, fillColor);
    nodeBorder.insert(nodeBorder.end(), 4, borderColor);
    if (n.id >= nodeIndex.size()) nodeIndex.resize(std::size_t(n.id) + 1, noIndex);
    nodeIndex[n.id] = unsigned(nodeIds.size());
    nodeIds.push_back(n.id);
    maxNodeExtent = std::max(maxNodeExtent, 2.f * std::max(halfW, halfH));
  }
  delete it;
}

void GlVertexArrayGraphRenderer::buildEdges(const GlGraphInputData& data) {
  const Graph* graph = data.getGraph();
  const Graph* root = graph->getRoot();
  const LayoutProperty* layout = data.getElementLayout();
  const ColorProperty* colors = data.getElementColor();
  std::size_t expected = graph->numberOfEdges();
  segmentPoints.reserve(2 * expected);
  segmentColors.reserve(2 * expected);
  edgeIds.reserve(expected);
  edgeFirstSegment.reserve(expected + 1);

  // First the edges and their ends, in the graph's order...
  std::vector<std::pair<edge, std::pair<node, node>>> live;
  live.reserve(expected);
  Iterator<edge>* it = graph->getEdges();
  while (it->hasNext()) {
    edge e = it->next();
    if (!root || !root->isElement(e)) continue;
    std::pair<node, node> ends = graph->ends(e);
    // The ends of a live edge of the root are live; other graphs may have lost them.
    if (graph != root &&
        (!graph->isElement(e) || !graph->isElement(ends.first) || !graph->isElement(ends.second) ||
         !root->isElement(ends.first) || !root->isElement(ends.second)))
      continue;
    live.emplace_back(e, ends);
  }
  delete it;

  // ...then their positions. The ends' ids come in no useful order, so each
  // read is a cache miss: fetch the positions some edges ahead.
  constexpr std::size_t ahead = 16;
  for (std::size_t i = 0; i < live.size(); ++i) {
    if (layout && i + ahead < live.size()) {
      __builtin_prefetch(&layout->getNodeValue(live[i + ahead].second.first));
      __builtin_prefetch(&layout->getNodeValue(live[i + ahead].second.second));
    }
    edge e = live[i].first;
    const std::pair<node, node>& ends = live[i].second;
    Coord from = layout ? layout->getNodeValue(ends.first) : Coord();
    Coord to = layout ? layout->getNodeValue(ends.second) : Coord();
    if (!finite(from) || !finite(to)) continue;
    Color color = colors ? colors->getEdgeValue(e) : defaultEdge;
    Coord previous = from;
    auto addSegment = [&](const Coord& next) {
      segmentPoints.push_back(previous);
      segmentPoints.push_back(next);
      segmentColors.push_back(color);
      segmentColors.push_back(color);
      box.expand(next);
      previous = next;
    };
    if (layout)
      for (const Coord& bend : layout->getEdgeValue(e))
        if (finite(bend)) addSegment(bend);
    addSegment(to);
    box.expand(from);
    if (e.id >= edgeIndex.size()) edgeIndex.resize(std::size_t(e.id) + 1, noIndex);
    edgeIndex[e.id] = unsigned(edgeIds.size());
    edgeIds.push_back(e.id);
    edgeFirstSegment.push_back(unsigned(segmentPoints.size() / 2));
  }
}

void GlVertexArrayGraphRenderer::colorChanged(const GlGraphInputData& data, node n, edge e) {
  if (stale) return;  // the next build reads every colour anyway
  if (n.isValid() && n.id < nodeIndex.size() && nodeIndex[n.id] != noIndex) {
    std::size_t first = 4 * std::size_t(nodeIndex[n.id]);
    const ColorProperty* fill = data.getElementColor();
    const ColorProperty* border = data.getElementBorderColor();
    std::fill_n(nodeFill.begin() + first, 4, fill ? fill->getNodeValue(n) : defaultFill);
    std::fill_n(nodeBorder.begin() + first, 4, border ? border->getNodeValue(n) : defaultBorder);
  }
  if (e.isValid() && e.id < edgeIndex.size() && edgeIndex[e.id] != noIndex) {
    unsigned int i = edgeIndex[e.id];
    const ColorProperty* colors = data.getElementColor();
    Color color = colors ? colors->getEdgeValue(e) : defaultEdge;
    std::fill(segmentColors.begin() + 2 * std::size_t(edgeFirstSegment[i]),
              segmentColors.begin() + 2 * std::size_t(edgeFirstSegment[i + 1]), color);
  }
}

void GlVertexArrayGraphRenderer::draw(const GlGraphInputData& data,
                                      const GlGraphRenderingParameters& parameters, float,
                                      const Camera* camera) {
  update(data);
  lastLabelCount = 0;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT |
               GL_COLOR_BUFFER_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glLineWidth(parameters.getLineWidth());
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);

  if (parameters.isDisplayEdges() && !segmentPoints.empty()) {
    glVertexPointer(3, GL_FLOAT, 0, segmentPoints.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, segmentColors.data());
    glDrawArrays(GL_LINES, 0, GLsizei(segmentPoints.size()));
  }
  if (parameters.isDisplayNodes() && !nodeCorners.empty()) {
    bool tiny = camera && camera->getPixelSize() > 0.0 &&
                maxNodeExtent / camera->getPixelSize() < tinyNodePixels;
    if (tiny) {
      // Every node is under a pixel or two: one point each, at its first
      // corner (less than a pixel off) in its fill colour, read in place
      // from the quad arrays with a stride.
      glPointSize(1.f);
      glVertexPointer(3, GL_FLOAT, 4 * sizeof(Coord), nodeCorners.data());
      glColorPointer(4, GL_UNSIGNED_BYTE, 4 * sizeof(Color), nodeFill.data());
      glDrawArrays(GL_POINTS, 0, GLsizei(nodeIds.size()));
    } else {
      glVertexPointer(3, GL_FLOAT, 0, nodeCorners.data());
      glColorPointer(4, GL_UNSIGNED_BYTE, 0, nodeFill.data());
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glDrawArrays(GL_QUADS, 0, GLsizei(nodeCorners.size()));
      if (parameters.isDisplayNodeBorders()) {
        // The same quads as outlines, in the border colours.
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, nodeBorder.data());
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        glDrawArrays(GL_QUADS, 0, GLsizei(nodeCorners.size()));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      }
    }
  }
  glPopClientAttrib();
  if (camera && parameters.isDisplayNodes() && parameters.isViewNodeLabel() &&
      data.getElementLabel())
    drawLabels(data, parameters, *camera);
  glPopAttrib();
}

void GlVertexArrayGraphRenderer::drawLabels(const GlGraphInputData& data,
                                            const GlGraphRenderingParameters& parameters,
                                            const Camera& camera) {
  double pixel = camera.getPixelSize();
  int minHeight = std::max(1, parameters.getMinLabelPixelHeight());
  // No node is large enough: an overview of a big graph stops here.
  if (!(pixel > 0.0) || maxNodeExtent / pixel < minHeight) return;
  GlTextureCache* cache = GlTextureCache::forCurrentContext();
  if (!cache) return;
  const StringProperty* labels = data.getElementLabel();
  Projector projector(camera);
  const Viewport& vp = projector.getViewport();
  for (std::size_t i = 0; i < nodeIds.size() && lastLabelCount < parameters.getMaxLabelsPerFrame();
       ++i) {
    const Coord* q = &nodeCorners[4 * i];
    float width = (q[1] - q[0]).norm(), height = (q[3] - q[0]).norm();
    if (height / pixel < minHeight) continue;
    Coord centre = (q[0] + q[2]) / 2.f;
    float x, y;
    projector.project(centre, x, y);
    float reach = float((width + height) / pixel);
    if (x + reach < vp.x || x - reach > vp.x + vp.width || y + reach < vp.y ||
        y - reach > vp.y + vp.height)
      continue;
    const std::string& text = labels->getNodeValue(node(nodeIds[i]));
    if (text.empty()) continue;
    drawFittedText(*cache, text, centre, width * labelBoxShare, height * labelBoxShare,
                   parameters.getLabelColor(), false, pixel);
    ++lastLabelCount;
  }
}

bool GlVertexArrayGraphRenderer::pick(const GlGraphInputData& data, const Camera& camera, float x,
                                      float y, bool pickNodes, bool pickEdges, ElementType& type,
                                      unsigned int& id) {
  update(data);
  if (pickNodes && pickNode(camera, x, y, id)) {
    type = NODE;
    return true;
  }
  if (pickEdges && pickEdge(camera, x, y, id)) {
    type = EDGE;
    return true;
  }
  return false;
}

bool GlVertexArrayGraphRenderer::pickNode(const Camera& camera, float x, float y,
                                          unsigned int& id) const {
  Projector projector(camera);
  double pixel = camera.getPixelSize();
  if (!(pixel > 0.0)) return false;
  // Topmost first: the last drawn node is on top.
  for (std::size_t i = nodeIds.size(); i-- > 0;) {
    const Coord* q = &nodeCorners[4 * i];
    float cx, cy;
    projector.project((q[0] + q[2]) / 2.f, cx, cy);
    float reach = float((q[2] - q[0]).norm() / 2.f / pixel) + nodePickTolerance;
    float dx = cx - x, dy = cy - y;
    if (dx * dx + dy * dy > reach * reach) continue;
    float qx[4], qy[4];
    for (int k = 0; k < 4; ++k) projector.project(q[k], qx[k], qy[k]);
    if (hitsQuad(qx, qy, x, y, nodePickTolerance)) {
      id = nodeIds[i];
      return true;
    }
  }
  return false;
}

bool GlVertexArrayGraphRenderer::pickEdge(const Camera& camera, float x, float y,
                                          unsigned int& id) const {
  Projector projector(camera);
  const float tolerance2 = edgePickTolerance * edgePickTolerance;
  for (std::size_t i = edgeIds.size(); i-- > 0;) {
    for (unsigned int s = edgeFirstSegment[i]; s < edgeFirstSegment[i + 1]; ++s) {
      float ax, ay, bx, by;
      projector.project(segmentPoints[2 * s], ax, ay);
      projector.project(segmentPoints[2 * s + 1], bx, by);
      if (squaredDistanceToSegment(x, y, ax, ay, bx, by) <= tolerance2) {
        id = edgeIds[i];
        return true;
      }
    }
  }
  return false;
}

BoundingBox GlVertexArrayGraphRenderer::getBoundingBox(const GlGraphInputData& data) {
  update(data);
  return box;
}

float GlVertexArrayGraphRenderer::getMaxNodeExtent(const GlGraphInputData& data) {
  update(data);
  return maxNodeExtent;
}

}  // namespace vornis
