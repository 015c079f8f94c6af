#include <vornis/GlVertexArrayGraphRenderer.h>

#include <GL/gl.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphInputData.h>
#include <vornis/GlGraphRenderingParameters.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "Matrix.h"

namespace vornis {

static_assert(sizeof(Coord) == 3 * sizeof(float), "Coord is handed to glVertexPointer");
static_assert(sizeof(Color) == 4, "Color is handed to glColorPointer");

namespace {

const Color defaultFill(200, 200, 200, 255);
const Color defaultBorder(0, 0, 0, 255);
const Color defaultEdge(0, 0, 0, 255);
constexpr float NODE_PICK_TOLERANCE = 1.f;  // pixels
constexpr float EDGE_PICK_TOLERANCE = 3.f;  // pixels
constexpr double MARK_HALF_PIXELS = 1.5;    // a node is never drawn smaller than 3 pixels
constexpr double TINY_NODE_PIXELS = 4.0;    // below this, a node is one mark without border
constexpr float MIN_BORDER_WIDTH = 2.f;     // pixels: a highlight border is seen
// No slot: the invalid id, by convention.
constexpr unsigned int noIndex = node::INVALID_ID;
constexpr std::size_t MAX_LABEL_CHARACTERS = 256;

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
  /// Whether window x depends on world x alone and y on y alone (an
  /// orthographic camera looking along -z with up +y), and that mapping.
  bool axisAligned(GlVertexArrayGraphRenderer::Mapping& m) const {
    const float eps = 1e-6f;
    float w = row[2][3];
    if (std::fabs(row[0][1]) > eps * std::fabs(row[0][0]) ||
        std::fabs(row[1][0]) > eps * std::fabs(row[1][1]) || row[2][0] != 0.f || row[2][1] != 0.f ||
        row[2][2] != 0.f || !(w > 0.f))
      return false;
    m.sx = double(row[0][0]) / w * viewport.width / 2.0;
    m.sy = double(row[1][1]) / w * viewport.height / 2.0;
    if (!(m.sx > 0.0) || !(m.sy > 0.0) || !std::isfinite(m.sx) || !std::isfinite(m.sy))
      return false;
    m.tx = viewport.x + (1.0 + double(row[0][3]) / w) * viewport.width / 2.0;
    m.ty = viewport.y + (1.0 + double(row[1][3]) / w) * viewport.height / 2.0;
    m.x0 = (viewport.x - m.tx) / m.sx;
    m.x1 = (viewport.x + viewport.width - m.tx) / m.sx;
    m.y0 = (viewport.y - m.ty) / m.sy;
    m.y1 = (viewport.y + viewport.height - m.ty) / m.sy;
    m.aligned = true;
    return true;
  }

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

// The window x of an edge of a band at the fraction s of its way up.
inline double along(float a, float b, double s) {
  return double(a) + (double(b) - double(a)) * s;
}

// First index in [first, last) for which the (monotone) predicate holds.
template <typename P>
unsigned int firstWhere(unsigned int first, unsigned int last, P predicate) {
  while (first < last) {
    unsigned int mid = first + (last - first) / 2;
    if (predicate(mid))
      last = mid;
    else
      first = mid + 1;
  }
  return first;
}

}  // namespace

GlVertexArrayGraphRenderer::GlVertexArrayGraphRenderer() = default;
GlVertexArrayGraphRenderer::~GlVertexArrayGraphRenderer() = default;

void GlVertexArrayGraphRenderer::update(const GlGraphInputData& data) {
  if (stale) build(data);
}

std::size_t GlVertexArrayGraphRenderer::memoryBytes() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return bytes(nodeCentre) + bytes(nodeHalf) + bytes(nodeRotation) + bytes(nodeFill) +
         bytes(nodeBorder) + bytes(nodeIds) + bytes(nodeIndex) + bytes(nodeWeight) +
         nodeIsParent.capacity() / 8 + bytes(rowOrder) + bytes(rowX) + bytes(rows) +
         bytes(edgeEnds) + bytes(edgeColor) + bytes(edgeIds) + bytes(edgeIndex) + bytes(bendFirst) +
         bytes(bendPoints) + bytes(bandOrder) + bytes(bandA) + bytes(bandB) + bytes(bands) +
         bytes(looseEdges);
}

void GlVertexArrayGraphRenderer::build(const GlGraphInputData& data) {
  stale = false;
  ++buildCount;
  box = BoundingBox();
  maxNodeExtent = maxReachW = maxReachH = maxBandSpan = 0.f;
  nodeCentre.clear();
  nodeHalf.clear();
  nodeRotation.clear();
  nodeFill.clear();
  nodeBorder.clear();
  nodeIds.clear();
  nodeIndex.clear();
  nodeWeight.clear();
  nodeIsParent.clear();
  rowOrder.clear();
  rowX.clear();
  rows.clear();
  edgeEnds.clear();
  edgeColor.clear();
  edgeIds.clear();
  edgeIndex.clear();
  bendFirst.clear();
  bendPoints.clear();
  bandOrder.clear();
  bandA.clear();
  bandB.clear();
  bands.clear();
  looseEdges.clear();
  frameNodes.clear();
  frameEdges.clear();
  frameLooseEdges = 0;
  if (!data.getGraph()) return;
  buildNodes(data);
  buildRows();
  buildEdges(data);
  buildBands();
  buildWeights(data);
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
  nodeCentre.reserve(expected);
  nodeFill.reserve(expected);
  nodeBorder.reserve(expected);
  nodeIds.reserve(expected);
  std::vector<float> halves, turns;
  halves.reserve(2 * expected);
  bool uniform = true, turned = false;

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
    if (!halves.empty() && (halfW != halves[0] || halfH != halves[1])) uniform = false;
    halves.push_back(halfW);
    halves.push_back(halfH);
    turns.push_back(float(degrees));
    turned = turned || degrees != 0.0;
    unsigned int slot = unsigned(nodeIds.size());
    nodeCentre.push_back(position);
    nodeFill.push_back(fill ? fill->getNodeValue(n) : defaultFill);
    nodeBorder.push_back(border ? border->getNodeValue(n) : defaultBorder);
    if (n.id >= nodeIndex.size()) nodeIndex.resize(std::size_t(n.id) + 1, noIndex);
    nodeIndex[n.id] = slot;
    nodeIds.push_back(n.id);
    maxNodeExtent = std::max(maxNodeExtent, 2.f * std::max(halfW, halfH));
  }
  delete it;
  if (uniform && !halves.empty()) {
    uniformHalf[0] = halves[0];
    uniformHalf[1] = halves[1];
  } else {
    nodeHalf.swap(halves);
  }
  if (turned) nodeRotation.swap(turns);
  // The usual border colour: the most frequent among the first nodes.
  std::unordered_map<std::uint32_t, unsigned int> counts;
  unsigned int best = 0;
  for (std::size_t i = 0; i < nodeBorder.size() && i < 4096; ++i) {
    const Color& c = nodeBorder[i];
    unsigned int count = ++counts[std::uint32_t(c.r) | std::uint32_t(c.g) << 8 |
                                  std::uint32_t(c.b) << 16 | std::uint32_t(c.a) << 24];
    if (count > best) {
      best = count;
      usualBorder = c;
    }
  }
  for (unsigned int i = 0; i < nodeIds.size(); ++i) {
    Coord q[4];
    corners(i, 0.f, 0.f, q);
    for (const Coord& p : q) box.expand(p);
  }
}

void GlVertexArrayGraphRenderer::halfSize(unsigned int slot, float& w, float& h) const {
  if (nodeHalf.empty()) {
    w = uniformHalf[0];
    h = uniformHalf[1];
  } else {
    w = nodeHalf[2 * std::size_t(slot)];
    h = nodeHalf[2 * std::size_t(slot) + 1];
  }
}

void GlVertexArrayGraphRenderer::reach(unsigned int slot, float& w, float& h) const {
  float hw, hh;
  halfSize(slot, hw, hh);
  if (nodeRotation.empty() || nodeRotation[slot] == 0.f) {
    w = hw;
    h = hh;
    return;
  }
  double r = nodeRotation[slot] * M_PI / 180.0;
  float c = float(std::fabs(std::cos(r))), s = float(std::fabs(std::sin(r)));
  w = c * hw + s * hh;
  h = s * hw + c * hh;
}

void GlVertexArrayGraphRenderer::corners(unsigned int slot, float minHalfW, float minHalfH,
                                         Coord (&out)[4]) const {
  float halfW, halfH;
  halfSize(slot, halfW, halfH);
  halfW = std::max(halfW, minHalfW);
  halfH = std::max(halfH, minHalfH);
  float c = 1.f, s = 0.f;
  if (!nodeRotation.empty() && nodeRotation[slot] != 0.f) {
    c = float(std::cos(nodeRotation[slot] * M_PI / 180.0));
    s = float(std::sin(nodeRotation[slot] * M_PI / 180.0));
  }
  const Coord& p = nodeCentre[slot];
  const float k[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
  for (int i = 0; i < 4; ++i)
    out[i] = Coord(p.x + k[i][0] * c - k[i][1] * s, p.y + k[i][0] * s + k[i][1] * c, p.z);
}

void GlVertexArrayGraphRenderer::buildRows() {
  rowOrder.resize(nodeIds.size());
  std::iota(rowOrder.begin(), rowOrder.end(), 0u);
  std::sort(rowOrder.begin(), rowOrder.end(), [this](unsigned int a, unsigned int b) {
    const Coord &p = nodeCentre[a], &q = nodeCentre[b];
    if (p.y != q.y) return p.y < q.y;
    if (p.x != q.x) return p.x < q.x;
    return a < b;
  });
  rowX.resize(rowOrder.size());
  for (std::size_t k = 0; k < rowOrder.size(); ++k) {
    unsigned int slot = rowOrder[k];
    rowX[k] = nodeCentre[slot].x;
    float w, h;
    reach(slot, w, h);
    if (rows.empty() || rows.back().y != nodeCentre[slot].y)
      rows.push_back({nodeCentre[slot].y, unsigned(k), unsigned(k), 0.f, 0.f});
    Row& row = rows.back();
    row.last = unsigned(k) + 1;
    row.reachW = std::max(row.reachW, w);
    row.reachH = std::max(row.reachH, h);
    maxReachW = std::max(maxReachW, w);
    maxReachH = std::max(maxReachH, h);
  }
}

void GlVertexArrayGraphRenderer::buildEdges(const GlGraphInputData& data) {
  const Graph* graph = data.getGraph();
  const Graph* root = graph->getRoot();
  const LayoutProperty* layout = data.getElementLayout();
  const ColorProperty* colors = data.getElementColor();
  std::size_t expected = graph->numberOfEdges();
  edgeEnds.reserve(2 * expected);
  edgeColor.reserve(expected);
  edgeIds.reserve(expected);
  auto slotOf = [this](node n) { return n.id < nodeIndex.size() ? nodeIndex[n.id] : noIndex; };
  bool anyBend = false;
  Iterator<edge>* it = graph->getEdges();
  while (it->hasNext()) {
    edge e = it->next();
    if (!root || !root->isElement(e) || (graph != root && !graph->isElement(e))) continue;
    std::pair<node, node> ends = graph->ends(e);
    // Both ends must be drawn nodes (with a finite position).
    unsigned int from = slotOf(ends.first), to = slotOf(ends.second);
    if (from == noIndex || to == noIndex) continue;
    if (layout) {
      const std::vector<Coord>& bends = layout->getEdgeValue(e);
      for (const Coord& bend : bends) {
        if (!finite(bend)) continue;
        if (!anyBend) {
          bendFirst.assign(edgeIds.size() + 1, 0u);
          anyBend = true;
        }
        bendPoints.push_back(bend);
        box.expand(bend);
      }
    }
    if (anyBend) bendFirst.push_back(unsigned(bendPoints.size()));
    if (e.id >= edgeIndex.size()) edgeIndex.resize(std::size_t(e.id) + 1, noIndex);
    edgeIndex[e.id] = unsigned(edgeIds.size());
    edgeIds.push_back(e.id);
    edgeEnds.push_back(from);
    edgeEnds.push_back(to);
    edgeColor.push_back(colors ? colors->getEdgeValue(e) : defaultEdge);
  }
  delete it;
}

void GlVertexArrayGraphRenderer::buildBands() {
  bandOrder.reserve(edgeIds.size());
  for (unsigned int i = 0; i < edgeIds.size(); ++i) {
    if (!bendFirst.empty() && bendFirst[i + 1] > bendFirst[i])
      looseEdges.push_back(i);
    else
      bandOrder.push_back(i);
  }
  // Lower end and upper end of each straight edge; a level edge goes left to right.
  auto lowHigh = [this](unsigned int i, const Coord*& low, const Coord*& high) {
    const Coord* a = &nodeCentre[edgeEnds[2 * i]];
    const Coord* b = &nodeCentre[edgeEnds[2 * i + 1]];
    if (a->y > b->y || (a->y == b->y && a->x > b->x)) std::swap(a, b);
    low = a;
    high = b;
  };
  std::sort(bandOrder.begin(), bandOrder.end(), [&](unsigned int i, unsigned int j) {
    const Coord *li, *hi, *lj, *hj;
    lowHigh(i, li, hi);
    lowHigh(j, lj, hj);
    if (li->y != lj->y) return li->y < lj->y;
    if (hi->y != hj->y) return hi->y < hj->y;
    if (li->x != lj->x) return li->x < lj->x;
    if (hi->x != hj->x) return hi->x < hj->x;
    return i < j;
  });
  bandA.resize(bandOrder.size());
  bandB.resize(bandOrder.size());
  for (std::size_t k = 0; k < bandOrder.size(); ++k) {
    const Coord *low, *high;
    lowHigh(bandOrder[k], low, high);
    bandA[k] = low->x;
    bandB[k] = high->x;
    if (bands.empty() || bands.back().low != low->y || bands.back().high != high->y)
      bands.push_back({low->y, high->y, unsigned(k), unsigned(k), true});
    Band& band = bands.back();
    if (band.last > band.first && bandB[k] < bandB[k - 1]) band.monotone = false;
    band.last = unsigned(k) + 1;
    maxBandSpan = std::max(maxBandSpan, high->y - low->y);
  }
}

void GlVertexArrayGraphRenderer::buildWeights(const GlGraphInputData& data) {
  // Subtree sizes along the edges (the first in-edge of a node is its
  // parent's), from the leaves up.
  std::size_t n = nodeIds.size();
  nodeWeight.assign(n, 1.f);
  std::vector<unsigned int> parent(n, noIndex), pending(n, 0u);
  for (std::size_t i = 0; i < edgeIds.size(); ++i) {
    unsigned int from = edgeEnds[2 * i], to = edgeEnds[2 * i + 1];
    if (from == to || parent[to] != noIndex) continue;
    parent[to] = from;
    ++pending[from];
  }
  std::vector<unsigned int> ready;
  nodeIsParent.assign(n, false);
  for (unsigned int i = 0; i < n; ++i) {
    nodeIsParent[i] = pending[i] > 0;
    if (pending[i] == 0) ready.push_back(i);
  }
  while (!ready.empty()) {
    unsigned int i = ready.back();
    ready.pop_back();
    unsigned int p = parent[i];
    if (p == noIndex) continue;
    nodeWeight[p] += nodeWeight[i];
    if (--pending[p] == 0) ready.push_back(p);
  }
  // A view of a part of a bigger graph (a neighbourhood, whose labels are
  // the bigger graph's): its nodes also weigh their children there.
  const Graph* graph = data.getGraph();
  const Graph* whole = data.getElementLabel() ? data.getElementLabel()->getGraph() : nullptr;
  if (whole && whole != graph && whole->getRoot() != graph->getRoot())
    for (unsigned int i = 0; i < n; ++i)
      if (whole->isElement(node(nodeIds[i])))
        nodeWeight[i] += float(whole->outdeg(node(nodeIds[i])));
}

void GlVertexArrayGraphRenderer::colorChanged(const GlGraphInputData& data, node n, edge e) {
  if (stale) return;  // the next build reads every colour anyway
  if (n.isValid() && n.id < nodeIndex.size() && nodeIndex[n.id] != noIndex) {
    unsigned int slot = nodeIndex[n.id];
    const ColorProperty* fill = data.getElementColor();
    const ColorProperty* border = data.getElementBorderColor();
    nodeFill[slot] = fill ? fill->getNodeValue(n) : defaultFill;
    nodeBorder[slot] = border ? border->getNodeValue(n) : defaultBorder;
  }
  if (e.isValid() && e.id < edgeIndex.size() && edgeIndex[e.id] != noIndex) {
    const ColorProperty* colors = data.getElementColor();
    edgeColor[edgeIndex[e.id]] = colors ? colors->getEdgeValue(e) : defaultEdge;
  }
}

// --- What a frame draws ------------------------------------------------------

void GlVertexArrayGraphRenderer::collectAll() {
  frameNodes.resize(nodeIds.size());
  std::iota(frameNodes.begin(), frameNodes.end(), 0u);
  frameEdges = bandOrder;
  frameLooseEdges = looseEdges.size();
}

void GlVertexArrayGraphRenderer::collectNodes(const Mapping& m, const Viewport& vp) {
  frameNodes.clear();
  const double markW = MARK_HALF_PIXELS / m.sx, markH = MARK_HALF_PIXELS / m.sy;
  const double y0 = m.y0 - maxReachH - markH, y1 = m.y1 + maxReachH + markH;
  auto firstRow = std::lower_bound(rows.begin(), rows.end(), y0,
                                   [](const Row& r, double y) { return double(r.y) < y; });
  if (columnStamp.size() < std::size_t(vp.width) + 2) columnStamp.assign(vp.width + 2, 0u);
  long pixelRow = std::numeric_limits<long>::min();
  for (auto row = firstRow; row != rows.end() && double(row->y) <= y1; ++row) {
    if (double(row->y) + row->reachH + markH < m.y0 || double(row->y) - row->reachH - markH > m.y1)
      continue;
    // Several rows in one pixel row share its columns: one mark per pixel.
    long thisPixelRow = long(std::floor(row->y * m.sy + m.ty));
    if (thisPixelRow != pixelRow) {
      pixelRow = thisPixelRow;
      if (++stamp == 0) {
        std::fill(columnStamp.begin(), columnStamp.end(), 0u);
        stamp = 1;
      }
    }
    const double reachW = row->reachW + markW;
    const double left = m.x0 - reachW, right = m.x1 + reachW;
    unsigned int k = unsigned(
        std::lower_bound(rowX.begin() + row->first, rowX.begin() + row->last, float(left)) -
        rowX.begin());
    while (k < row->last && double(rowX[k]) <= right) {
      double column = std::floor(rowX[k] * m.sx + m.tx);
      if (column >= vp.x && column < vp.x + vp.width) {
        std::size_t c = std::size_t(column - vp.x);
        if (columnStamp[c] != stamp) {
          columnStamp[c] = stamp;
          frameNodes.push_back(rowOrder[k]);
        }
      } else {
        frameNodes.push_back(rowOrder[k]);  // off screen, reaching into it
      }
      // Skip the rest of this pixel column.
      float boundary = float((column + 1.0 - m.tx) / m.sx);
      if (k + 1 < row->last && rowX[k + 1] >= boundary)
        ++k;
      else
        k = unsigned(std::lower_bound(rowX.begin() + k + 1, rowX.begin() + row->last, boundary) -
                     rowX.begin());
    }
  }
}

void GlVertexArrayGraphRenderer::collectBand(const Band& band, const Mapping& m, double x0,
                                             double x1, double y0, double y1, bool decimate,
                                             std::vector<unsigned int>& out) const {
  if (band.high < y0 || band.low > y1) return;
  // Where the band's edges cross the bottom and the top of the box.
  double span = double(band.high) - double(band.low);
  double s0 = 0.0, s1 = 1.0;
  if (span > 0.0) {
    s0 = std::clamp((y0 - band.low) / span, 0.0, 1.0);
    s1 = std::clamp((y1 - band.low) / span, 0.0, 1.0);
  }
  auto bottom = [&](unsigned int k) { return along(bandA[k], bandB[k], s0); };
  auto top = [&](unsigned int k) { return along(bandA[k], bandB[k], s1); };
  if (!band.monotone) {
    for (unsigned int k = band.first; k < band.last; ++k)
      if (std::max(bottom(k), top(k)) >= x0 && std::min(bottom(k), top(k)) <= x1) out.push_back(k);
    return;
  }
  unsigned int k = firstWhere(band.first, band.last,
                              [&](unsigned int i) { return std::max(bottom(i), top(i)) >= x0; });
  unsigned int end =
      firstWhere(k, band.last, [&](unsigned int i) { return std::min(bottom(i), top(i)) > x1; });
  if (!decimate) {
    for (; k < end; ++k) out.push_back(k);
    return;
  }
  // One edge per pixel where the edges enter the box (along its left side
  // downwards, its bottom, its right side upwards) and of their upper
  // crossing: a fan of edges from one node is one line per pixel of the
  // box's outline, not one per edge.
  const double yBottom = std::max(y0, double(band.low)), yTop = std::min(y1, double(band.high));
  const double pixelsHigh = (yTop - yBottom) * m.sy;
  auto entry = [&](unsigned int i) {
    double xa = bottom(i), xt = top(i);
    if (xa >= x0 && xa <= x1) return (xa - x0) * m.sx;
    double side = xa < x0 ? x0 : x1;
    double t = xt != xa ? std::clamp((side - xa) / (xt - xa), 0.0, 1.0) : 1.0;
    double up = t * pixelsHigh;
    return xa < x0 ? -up : (x1 - x0) * m.sx + up;
  };
  while (k < end) {
    out.push_back(k);
    double nextEntry = std::floor(entry(k)) + 1.0;
    double nextTop = (std::floor(top(k) * m.sx + m.tx) + 1.0 - m.tx) / m.sx;
    unsigned int a = firstWhere(k + 1, end, [&](unsigned int i) { return entry(i) >= nextEntry; });
    unsigned int b = firstWhere(k + 1, end, [&](unsigned int i) { return top(i) >= nextTop; });
    k = std::min(a, b);
  }
}

void GlVertexArrayGraphRenderer::collectEdges(const Mapping& m) {
  frameEdges.clear();
  frameLooseEdges = looseEdges.size();
  const double tolerance = 1.0 / std::min(m.sx, m.sy);
  const double y0 = m.y0 - tolerance, y1 = m.y1 + tolerance;
  auto band = std::lower_bound(bands.begin(), bands.end(), y0 - maxBandSpan,
                               [](const Band& b, double y) { return double(b.low) < y; });
  for (; band != bands.end() && double(band->low) <= y1; ++band)
    collectBand(*band, m, m.x0 - tolerance, m.x1 + tolerance, y0, y1, true, frameEdges);
  // frameEdges holds places in bandOrder: make them edge indices.
  for (unsigned int& k : frameEdges) k = bandOrder[k];
}

void GlVertexArrayGraphRenderer::fillFrameArrays(const GlGraphInputData&, const Mapping& m) {
  lines.clear();
  lineColors.clear();
  for (unsigned int i : frameEdges) {
    lines.push_back(nodeCentre[edgeEnds[2 * i]]);
    lines.push_back(nodeCentre[edgeEnds[2 * i + 1]]);
    lineColors.insert(lineColors.end(), 2, edgeColor[i]);
  }
  for (unsigned int i : looseEdges) {
    Coord previous = nodeCentre[edgeEnds[2 * i]];
    auto segment = [&](const Coord& next) {
      lines.push_back(previous);
      lines.push_back(next);
      lineColors.insert(lineColors.end(), 2, edgeColor[i]);
      previous = next;
    };
    for (unsigned int b = bendFirst[i]; b < bendFirst[i + 1]; ++b) segment(bendPoints[b]);
    segment(nodeCentre[edgeEnds[2 * i + 1]]);
  }
  fillQuads.clear();
  fillColors.clear();
  borderQuads.clear();
  borderColors.clear();
  ringQuads.clear();
  ringColors.clear();
  const float markW = m.aligned ? float(MARK_HALF_PIXELS / m.sx) : 0.f;
  const float markH = m.aligned ? float(MARK_HALF_PIXELS / m.sy) : 0.f;
  for (unsigned int slot : frameNodes) {
    float w, h;
    halfSize(slot, w, h);
    bool tiny = m.aligned && 2.0 * std::max(w * m.sx, h * m.sy) < TINY_NODE_PIXELS;
    Coord q[4];
    corners(slot, markW, markH, q);
    fillQuads.insert(fillQuads.end(), q, q + 4);
    if (tiny) {
      // One mark: the fill, or the border where the fill is see-through.
      const Color& c = nodeFill[slot].a == 0 ? nodeBorder[slot] : nodeFill[slot];
      fillColors.insert(fillColors.end(), 4, c);
      // A border unlike the graph's usual one (a highlight) rings the mark,
      // so that it is seen at any zoom.
      if (!(nodeBorder[slot] == usualBorder) && nodeBorder[slot].a > 0) {
        Coord r[4];
        corners(slot, markW + float(2.0 / m.sx), markH + float(2.0 / m.sy), r);
        ringQuads.insert(ringQuads.end(), r, r + 4);
        ringColors.insert(ringColors.end(), 4, nodeBorder[slot]);
      }
    } else {
      fillColors.insert(fillColors.end(), 4, nodeFill[slot]);
      borderQuads.insert(borderQuads.end(), q, q + 4);
      borderColors.insert(borderColors.end(), 4, nodeBorder[slot]);
    }
  }
}

void GlVertexArrayGraphRenderer::draw(const GlGraphInputData& data,
                                      const GlGraphRenderingParameters& parameters, float,
                                      const Camera* camera) {
  update(data);
  lastLabelCount = 0;
  Mapping m;
  Viewport vp;
  if (camera) {
    Projector projector(*camera);
    vp = projector.getViewport();
    projector.axisAligned(m);
  }
  if (m.aligned) {
    if (parameters.isDisplayNodes())
      collectNodes(m, vp);
    else
      frameNodes.clear();
    if (parameters.isDisplayEdges())
      collectEdges(m);
    else {
      frameEdges.clear();
      frameLooseEdges = 0;
    }
  } else {
    collectAll();
    if (!parameters.isDisplayNodes()) frameNodes.clear();
    if (!parameters.isDisplayEdges()) {
      frameEdges.clear();
      frameLooseEdges = 0;
    }
  }
  fillFrameArrays(data, m);
  if (!parameters.isDisplayEdges()) {
    lines.clear();
    lineColors.clear();
  }

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT |
               GL_COLOR_BUFFER_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  if (!lines.empty()) {
    glLineWidth(parameters.getLineWidth());
    glVertexPointer(3, GL_FLOAT, 0, lines.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, lineColors.data());
    glDrawArrays(GL_LINES, 0, GLsizei(lines.size()));
  }
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  if (!ringQuads.empty() && parameters.isDisplayNodeBorders()) {
    glVertexPointer(3, GL_FLOAT, 0, ringQuads.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, ringColors.data());
    glDrawArrays(GL_QUADS, 0, GLsizei(ringQuads.size()));
  }
  if (!fillQuads.empty()) {
    glVertexPointer(3, GL_FLOAT, 0, fillQuads.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, fillColors.data());
    glDrawArrays(GL_QUADS, 0, GLsizei(fillQuads.size()));
  }
  if (!borderQuads.empty() && parameters.isDisplayNodeBorders()) {
    glLineWidth(std::max(parameters.getLineWidth(), MIN_BORDER_WIDTH));
    glVertexPointer(3, GL_FLOAT, 0, borderQuads.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, borderColors.data());
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDrawArrays(GL_QUADS, 0, GLsizei(borderQuads.size()));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  glPopClientAttrib();
  glPopAttrib();

  if (camera && m.aligned && parameters.isDisplayNodes() && parameters.isViewNodeLabel() &&
      data.getElementLabel()) {
    GlScene* scene = camera->getScene();
    if (scene) {
      submitLabels(data, parameters, *camera, m, scene->getLabelBoard());
    } else {
      // No scene to gather the frame's labels: place and draw them now.
      if (!ownBoard) ownBoard = std::make_unique<GlLabelBoard>();
      ownBoard->beginScene();
      submitLabels(data, parameters, *camera, m, *ownBoard);
      ownBoard->draw(vp);
    }
  }
}

void GlVertexArrayGraphRenderer::submitLabels(const GlGraphInputData& data,
                                              const GlGraphRenderingParameters& parameters,
                                              const Camera&, const Mapping& m,
                                              GlLabelBoard& board) {
  const StringProperty* labels = data.getElementLabel();
  // One label property, one text per node: the same node in two graphs
  // (the scene's and an overlay's) is labelled once.
  const void* owner = labels;
  const int minHeight = parameters.getMinLabelPixelHeight();
  const float minLine = float(GlLabelBoard::lineHeight(GlLabelBoard::MIN_PIXELS));
  labelScratch.clear();
  const double step = board.inOverlayPhase() ? 1.0 : double(GlLabelBoard::MIN_PIXELS);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (double(row.y) + row.reachH < m.y0 || double(row.y) - row.reachH > m.y1) continue;
    double rowBottom = (row.y - row.reachH) * m.sy + m.ty;
    // Free pixels under the row: to the next row down, or to the window's edge.
    double below = r > 0 ? rowBottom - (rows[r - 1].y + rows[r - 1].reachH) * m.sy - m.ty
                         : rowBottom - (m.y0 * m.sy + m.ty);
    const double left = m.x0 - row.reachW, right = m.x1 + row.reachW;
    unsigned int k =
        unsigned(std::lower_bound(rowX.begin() + row.first, rowX.begin() + row.last, float(left)) -
                 rowX.begin());
    while (k < row.last && double(rowX[k]) <= right) {
      unsigned int slot = rowOrder[k];
      float w, h;
      reach(slot, w, h);
      double cx = rowX[k] * m.sx + m.tx;
      double roomL = k > row.first ? (rowX[k] - rowX[k - 1]) * m.sx / 2.0 : 1e9;
      double roomR = k + 1 < row.last ? (rowX[k + 1] - rowX[k]) * m.sx / 2.0 : 1e9;
      double nodeH = 2.0 * h * m.sy, nodeW = 2.0 * w * m.sx;
      // A label needs a line of the smallest size inside the node or between its neighbours.
      bool inside = nodeH >= minLine && nodeW >= GlLabelBoard::MIN_PIXELS;
      // The overlay's labels may also go on lines further down, where a
      // node without room of its own still gets one.
      bool beside = roomL + roomR >= minLine || board.inOverlayPhase();
      if ((inside || beside) && nodeH >= minHeight) {
        const std::string& text = labels->getNodeValue(node(nodeIds[slot]));
        if (!text.empty()) {
          GlLabelBoard::Candidate c;
          double span = std::max({nodeW, roomL + roomR, below});
          std::size_t characters = std::clamp<std::size_t>(
              std::size_t(std::min(span, 4096.0) / 3.0), 4, MAX_LABEL_CHARACTERS);
          c.text = GlLabelBoard::clipText(text, characters);
          c.left = float(cx - w * m.sx);
          c.right = float(cx + w * m.sx);
          c.bottom = float(row.y * m.sy + m.ty - h * m.sy);
          c.top = float(row.y * m.sy + m.ty + h * m.sy);
          c.row = int(std::lround(row.y * m.sy + m.ty));
          c.weight = nodeWeight[slot];
          c.roomBelow = float(below);
          c.above = nodeIsParent[slot];
          c.owner = owner;
          c.id = nodeIds[slot];
          c.color = parameters.getLabelColor();
          labelScratch.push_back(std::move(c));
        }
      }
      // The next candidate at least a smallest label further right (the
      // overlay's: a pixel, as its labels may stack on further lines).
      float boundary = float((cx + step - m.tx) / m.sx);
      if (k + 1 < row.last && rowX[k + 1] >= boundary)
        ++k;
      else
        k = unsigned(std::lower_bound(rowX.begin() + k + 1, rowX.begin() + row.last, boundary) -
                     rowX.begin());
    }
  }
  // Over the cap, the heaviest nodes are kept.
  std::size_t cap = std::size_t(std::max(0, parameters.getMaxLabelsPerFrame()));
  if (labelScratch.size() > cap) {
    std::nth_element(labelScratch.begin(), labelScratch.begin() + cap, labelScratch.end(),
                     [](const GlLabelBoard::Candidate& a, const GlLabelBoard::Candidate& b) {
                       return a.weight > b.weight;
                     });
    labelScratch.resize(cap);
  }
  for (GlLabelBoard::Candidate& c : labelScratch) board.submit(std::move(c));
  lastLabelCount = int(labelScratch.size());
}

// --- Picking -----------------------------------------------------------------

bool GlVertexArrayGraphRenderer::pick(const GlGraphInputData& data, const Camera& camera, float x,
                                      float y, bool pickNodes, bool pickEdges, ElementType& type,
                                      unsigned int& id) {
  update(data);
  Mapping m;
  Projector(camera).axisAligned(m);
  if (pickNodes && pickNode(camera, m, x, y, id)) {
    type = NODE;
    return true;
  }
  if (pickEdges && pickEdge(camera, m, x, y, id)) {
    type = EDGE;
    return true;
  }
  return false;
}

bool GlVertexArrayGraphRenderer::pickNode(const Camera& camera, const Mapping& m, float x, float y,
                                          unsigned int& id) const {
  Projector projector(camera);
  double pixel = camera.getPixelSize();
  if (!(pixel > 0.0)) return false;
  unsigned int best = noIndex;
  auto test = [&](unsigned int slot) {
    if (best != noIndex && slot < best) return;  // the last drawn is on top
    Coord q[4];
    corners(slot, 0.f, 0.f, q);
    float qx[4], qy[4];
    for (int k = 0; k < 4; ++k) projector.project(q[k], qx[k], qy[k]);
    if (hitsQuad(qx, qy, x, y, NODE_PICK_TOLERANCE)) best = slot;
  };
  if (!m.aligned) {
    for (unsigned int slot = 0; slot < nodeIds.size(); ++slot) test(slot);
  } else {
    double wx = (x - m.tx) / m.sx, wy = (y - m.ty) / m.sy;
    double tw = NODE_PICK_TOLERANCE / m.sx, th = NODE_PICK_TOLERANCE / m.sy;
    auto row = std::lower_bound(rows.begin(), rows.end(), wy - maxReachH - th,
                                [](const Row& r, double v) { return double(r.y) < v; });
    for (; row != rows.end() && double(row->y) <= wy + maxReachH + th; ++row) {
      if (std::fabs(double(row->y) - wy) > row->reachH + th) continue;
      auto from = std::lower_bound(rowX.begin() + row->first, rowX.begin() + row->last,
                                   float(wx - row->reachW - tw));
      for (auto k = from; k != rowX.begin() + row->last && double(*k) <= wx + row->reachW + tw; ++k)
        test(rowOrder[std::size_t(k - rowX.begin())]);
    }
  }
  if (best == noIndex) return false;
  id = nodeIds[best];
  return true;
}

bool GlVertexArrayGraphRenderer::pickEdge(const Camera& camera, const Mapping& m, float x, float y,
                                          unsigned int& id) const {
  Projector projector(camera);
  const float tolerance2 = EDGE_PICK_TOLERANCE * EDGE_PICK_TOLERANCE;
  unsigned int best = noIndex;
  auto test = [&](unsigned int i) {
    if (best != noIndex && i < best) return;  // the last drawn is on top
    Coord previous = nodeCentre[edgeEnds[2 * i]];
    auto near = [&](const Coord& next) {
      float ax, ay, bx, by;
      projector.project(previous, ax, ay);
      projector.project(next, bx, by);
      previous = next;
      return squaredDistanceToSegment(x, y, ax, ay, bx, by) <= tolerance2;
    };
    bool hit = false;
    if (!bendFirst.empty())
      for (unsigned int b = bendFirst[i]; b < bendFirst[i + 1] && !hit; ++b)
        hit = near(bendPoints[b]);
    if (!hit) hit = near(nodeCentre[edgeEnds[2 * i + 1]]);
    if (hit) best = i;
  };
  if (!m.aligned) {
    for (unsigned int i = 0; i < edgeIds.size(); ++i) test(i);
  } else {
    double wx = (x - m.tx) / m.sx, wy = (y - m.ty) / m.sy;
    double tw = (EDGE_PICK_TOLERANCE + 1.f) / m.sx, th = (EDGE_PICK_TOLERANCE + 1.f) / m.sy;
    std::vector<unsigned int> near;
    auto band = std::lower_bound(bands.begin(), bands.end(), wy - th - maxBandSpan,
                                 [](const Band& b, double v) { return double(b.low) < v; });
    for (; band != bands.end() && double(band->low) <= wy + th; ++band)
      collectBand(*band, m, wx - tw, wx + tw, wy - th, wy + th, false, near);
    for (unsigned int k : near) test(bandOrder[k]);
    for (unsigned int i : looseEdges) test(i);
  }
  if (best == noIndex) return false;
  id = edgeIds[best];
  return true;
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
