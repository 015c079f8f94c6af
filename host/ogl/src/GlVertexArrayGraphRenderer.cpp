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
#include <future>
#include <limits>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "GroupedOrder.h"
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
// More distinct y values (pairs of them) than this: not a layered drawing.
constexpr unsigned int MAX_ROWS = 65535, MAX_BANDS = 65535;
// From this many nodes on, independent parts of the build run side by side,
// and the nodes are read in this many parts.
constexpr unsigned int SIDE_BY_SIDE_NODES = 50000;
constexpr std::size_t SIDE_BY_SIDE_PARTS = 4;
// A run drawn as its area, not as a stroke.
constexpr float NO_STROKE = std::numeric_limits<float>::infinity();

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

// Reads the values of many elements from a property's store: nothing per
// element where the store holds no value of its own (a property left at its
// default), the dense array where it is dense, a lookup otherwise.
template <typename T>
class StoreReader {
 public:
  /// Without a store, every element reads absent.
  StoreReader(const ValueStore<T>* store, T absent) : store(store), absent(std::move(absent)) {
    if (store) {
      values = store->denseData();
      count = store->denseSize();
      constant = !store->isDense() && store->storedCount() == 0;
    }
  }
  /// Whether every element reads the same value, value().
  bool isConstant() const { return constant; }
  const T& value() const { return store ? store->getDefault() : absent; }
  const T& operator()(unsigned int id) const {
    if (constant) return value();
    if (values) return id < count ? values[id].value : value();
    return store->get(id);
  }

 private:
  const ValueStore<T>* store;
  T absent;
  const Slot<T>* values = nullptr;
  std::size_t count = 0;
  bool constant = true;
};

template <typename P>
auto nodeReader(const P* property, const typename P::NodeValueType& absent) {
  return StoreReader<typename P::NodeValueType>(property ? &property->nodeStore() : nullptr,
                                                absent);
}

template <typename P>
auto edgeReader(const P* property, const typename P::EdgeValueType& absent) {
  return StoreReader<typename P::EdgeValueType>(property ? &property->edgeStore() : nullptr,
                                                absent);
}

// What readDrawnNodes found in a range of nodes.
struct DrawnNodes {
  std::size_t count = 0;
  Coord low, high;  // the extent of their centres
};

// The nodes of listed[0, count) that are drawn (valid, held, with a finite
// position, size and rotation): their ids and centres to ids and centres,
// in order.
template <typename Held, typename Position, typename Size, typename Rotation>
DrawnNodes readDrawnNodes(const node* listed, std::size_t count, Held held,
                          const Position& position, const Size& size, const Rotation& rotation,
                          unsigned int* ids, Coord* centres) {
  const float inf = std::numeric_limits<float>::infinity();
  float lowX = inf, lowY = inf, lowZ = inf, highX = -inf, highY = -inf, highZ = -inf;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const node n = listed[i];
    if (!n.isValid() || !held(n)) continue;
    const Coord& centre = position(n.id);
    if (!finite(centre) || (!size.isConstant() && !finite(size(n.id))) ||
        (!rotation.isConstant() && !std::isfinite(rotation(n.id))))
      continue;
    ids[kept] = n.id;
    centres[kept++] = centre;
    lowX = std::min(lowX, centre.x), highX = std::max(highX, centre.x);
    lowY = std::min(lowY, centre.y), highY = std::max(highY, centre.y);
    lowZ = std::min(lowZ, centre.z), highZ = std::max(highZ, centre.z);
  }
  return {kept, Coord(lowX, lowY, lowZ), Coord(highX, highY, highZ)};
}

// Calls read(first, count) on parts of [0, total), about equal and in
// order: the first here, the others on threads of their own (one part only
// when parts is 1). Then join(first, result) for each part, in order.
template <typename Read, typename Join>
void inParts(std::size_t total, std::size_t parts, Read read, Join join) {
  const std::size_t step = std::max<std::size_t>(1, (total + parts - 1) / parts);
  std::vector<std::future<decltype(read(0, 0))>> later;
  for (std::size_t first = step; first < total; first += step)
    later.push_back(std::async(std::launch::async, read, first, std::min(step, total - first)));
  join(0, read(0, std::min(step, total)));
  std::size_t first = step;
  for (auto& result : later) {
    join(first, result.get());
    first += step;
  }
}

// Where some of ids differs from its place, index from each id to its
// place (the invalid id for ids not there) and true; else false.
bool indexIds(const std::vector<unsigned int>& ids, std::vector<unsigned int>& index) {
  std::size_t same = 0;
  while (same < ids.size() && ids[same] == same) ++same;
  if (same == ids.size()) return false;
  index.assign(std::size_t(*std::max_element(ids.begin(), ids.end())) + 1, noIndex);
  for (std::size_t place = 0; place < ids.size(); ++place) index[ids[place]] = unsigned(place);
  return true;
}

// readDrawnNodes over the whole list. Those of a root graph, which holds
// what it lists, are read in parts side by side when they are many: the
// parts write to their own places, and close up after a part that dropped
// nodes. Those of other graphs are asked whether they are held, one by one.
template <typename Position, typename Size, typename Rotation>
DrawnNodes readAllDrawnNodes(const std::vector<node>& list, const Graph* graph, const Graph* root,
                             const Position& position, const Size& size, const Rotation& rotation,
                             std::vector<unsigned int>& ids, std::vector<Coord>& centres) {
  if (graph != root) {
    auto held = [graph, root](node n) { return root->isElement(n) && graph->isElement(n); };
    return readDrawnNodes(list.data(), list.size(), held, position, size, rotation, ids.data(),
                          centres.data());
  }
  auto all = [](node) { return true; };
  auto read = [&](std::size_t first, std::size_t count) {
    return readDrawnNodes(list.data() + first, count, all, position, size, rotation,
                          ids.data() + first, centres.data() + first);
  };
  DrawnNodes drawn;
  auto join = [&](std::size_t first, const DrawnNodes& part) {
    if (first == 0) {
      drawn = part;
      return;
    }
    if (drawn.count != first) {
      std::copy_n(ids.begin() + first, part.count, ids.begin() + drawn.count);
      std::copy_n(centres.begin() + first, part.count, centres.begin() + drawn.count);
    }
    drawn.count += part.count;
    drawn.low = Coord(std::min(drawn.low.x, part.low.x), std::min(drawn.low.y, part.low.y),
                      std::min(drawn.low.z, part.low.z));
    drawn.high = Coord(std::max(drawn.high.x, part.high.x), std::max(drawn.high.y, part.high.y),
                       std::max(drawn.high.z, part.high.z));
  };
  inParts(list.size(), list.size() >= SIDE_BY_SIDE_NODES ? SIDE_BY_SIDE_PARTS : 1, read, join);
  return drawn;
}

// The edges of listed[0, count) whose ends are drawn nodes (slotOf gives
// their slots): the slots of their two ends to ends and their ids to ids, in
// order; returns how many. The ends are asked for a block at a time.
template <typename SlotOf>
std::size_t readDrawnEdges(const edge* listed, std::size_t count, const Graph& graph, SlotOf slotOf,
                           unsigned int* ends, unsigned int* ids) {
  constexpr std::size_t BLOCK = 1024;
  edge valid[BLOCK];
  std::pair<node, node> pairs[BLOCK];
  std::size_t kept = 0;
  for (std::size_t first = 0; first < count; first += BLOCK) {
    std::size_t n = 0;
    for (std::size_t i = first; i < std::min(first + BLOCK, count); ++i)
      if (listed[i].isValid()) valid[n++] = listed[i];
    graph.endsOf(valid, n, pairs);
    for (std::size_t j = 0; j < n; ++j) {
      const unsigned int from = slotOf(pairs[j].first.id), to = slotOf(pairs[j].second.id);
      if (from == noIndex || to == noIndex) continue;
      ends[2 * kept] = from;
      ends[2 * kept + 1] = to;
      ids[kept++] = valid[j].id;
    }
  }
  return kept;
}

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

// The most frequent colour among the first elements.
Color usualColor(const UniformColors& colors) {
  Color usual = colors.uniform();
  if (colors.isUniform()) return usual;
  std::unordered_map<std::uint32_t, unsigned int> counts;
  unsigned int best = 0;
  for (std::size_t i = 0; i < colors.size() && i < 4096; ++i) {
    const Color& c = colors[i];
    unsigned int count = ++counts[std::uint32_t(c.r) | std::uint32_t(c.g) << 8 |
                                  std::uint32_t(c.b) << 16 | std::uint32_t(c.a) << 24];
    if (count > best) {
      best = count;
      usual = c;
    }
  }
  return usual;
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

// The same, searching outwards from first: costs the log of the distance to
// the answer, and its probes stay near first (the next pixel's element is
// usually close).
template <typename P>
unsigned int gallop(unsigned int first, unsigned int last, P predicate) {
  if (first >= last || predicate(first)) return first;
  std::size_t low = first, step = 1;
  while (true) {
    std::size_t high = low + step;
    if (high >= last) return firstWhere(unsigned(low) + 1, last, predicate);
    if (predicate(unsigned(high))) return firstWhere(unsigned(low) + 1, unsigned(high), predicate);
    low = high;
    step *= 2;
  }
}

}  // namespace

GlVertexArrayGraphRenderer::GlVertexArrayGraphRenderer() = default;
GlVertexArrayGraphRenderer::~GlVertexArrayGraphRenderer() = default;

void GlVertexArrayGraphRenderer::update(const GlGraphInputData& data) {
  if (stale) build(data);
}

std::size_t GlVertexArrayGraphRenderer::memoryBytes() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return bytes(nodeCentre) + bytes(nodeHalf) + bytes(nodeRotation) + nodeFill.memoryBytes() +
         nodeBorder.memoryBytes() + bytes(nodeIds) + bytes(nodeIndex) + bytes(nodeWeight) +
         nodeIsParent.capacity() / 8 + bytes(rowOrder) + bytes(rowX) + bytes(rows) +
         bytes(edgeEnds) + edgeColor.memoryBytes() + bytes(edgeIds) + bytes(edgeIndex) +
         bytes(bendFirst) + bytes(bendPoints) + bytes(bandOrder) + bytes(bandA) + bytes(bandB) +
         bytes(bands) + bytes(looseEdges) + rowGaps.memoryBytes() + bandGaps.memoryBytes() +
         bandEndGaps.memoryBytes();
}

unsigned int GlVertexArrayGraphRenderer::slotOf(unsigned int id) const {
  if (nodeIds.empty()) return id < nodeCount ? id : noIndex;
  return id < nodeIndex.size() ? nodeIndex[id] : noIndex;
}

unsigned int GlVertexArrayGraphRenderer::placeOf(unsigned int id) const {
  if (edgeIds.empty()) return id < edgeCount ? id : noIndex;
  return id < edgeIndex.size() ? edgeIndex[id] : noIndex;
}

void GlVertexArrayGraphRenderer::build(const GlGraphInputData& data) {
  stale = false;
  ++buildCount;
  box = BoundingBox();
  maxNodeExtent = maxReachW = maxReachH = maxBandSpan = 0.f;
  nodeCentre.clear();
  nodeCount = 0;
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
  edgeCount = 0;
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
  rowGaps.clear();
  bandGaps.clear();
  bandEndGaps.clear();
  frameNodes.clear();
  frameNodeRows.clear();
  frameEdges.clear();
  frameEdgeBands.clear();
  frameEdgeRuns.clear();
  frameStrokes.clear();
  frameEdgeMarks = frameLooseEdges = 0;
  if (!data.getGraph()) return;
  buildNodes(data);
  // The rows read the nodes alone, the parents the nodes and edges alone,
  // the bands the nodes and edges: a large graph builds them side by side.
  const bool sideBySide = nodeCount >= SIDE_BY_SIDE_NODES;
  std::future<void> rows;
  if (sideBySide)
    rows = std::async(std::launch::async, [this] { buildRows(); });
  else
    buildRows();
  buildEdges(data);
  std::future<Parents> parents;
  if (sideBySide) parents = std::async(std::launch::async, [this] { return findParents(); });
  buildBands();
  if (sideBySide) rows.get();
  weighSubtrees(sideBySide ? parents.get() : findParents());
  // A flat drawing takes its centres from the rows (x by place, y by row)
  // and its straight edges from the bands.
  if (flat && looseEdges.empty()) {
    std::vector<unsigned int>().swap(edgeEnds);
    std::vector<Coord>().swap(nodeCentre);
  }
}

void GlVertexArrayGraphRenderer::buildNodes(const GlGraphInputData& data) {
  const Graph* graph = data.getGraph();
  const Graph* root = graph->getRoot();
  if (!root) return;
  const auto position = nodeReader(data.getElementLayout(), Coord());
  const auto size = nodeReader(data.getElementSize(), Size(1.f, 1.f, 1.f));
  const auto rotation = nodeReader(data.getElementRotation(), 0.0);
  // The nodes drawn, in slot order: those with a finite position, size and
  // rotation. A root graph holds what it enumerates; a sub-graph or
  // decorator may still list an element that it or its root has lost.
  if (!finite(size.value()) || !std::isfinite(rotation.value())) return;
  std::vector<node> listed;
  const std::vector<node>* list = graph->nodeList();
  if (!list) {
    listed.reserve(graph->numberOfNodes());
    forEach(graph->getNodes(), [&listed](node n) { listed.push_back(n); });
    list = &listed;
  }
  std::vector<unsigned int> ids(list->size());
  nodeCentre.resize(list->size());
  const DrawnNodes drawn =
      readAllDrawnNodes(*list, graph, root, position, size, rotation, ids, nodeCentre);
  std::vector<node>().swap(listed);
  ids.resize(drawn.count);
  nodeCentre.resize(drawn.count);
  nodeCount = unsigned(drawn.count);
  if (nodeCount == 0) return;
  const Coord &low = drawn.low, &high = drawn.high;
  flatZ = nodeCentre[0].z;
  flat = low.z == high.z;
  readExtents(ids, size, rotation);
  readNodeColors(ids, data);
  // Ids are stored only where one differs from its slot.
  if (indexIds(ids, nodeIndex)) nodeIds = std::move(ids);
  measureNodes(low, high);
}

template <typename SizeReader, typename RotationReader>
void GlVertexArrayGraphRenderer::readExtents(const std::vector<unsigned int>& ids,
                                             const SizeReader& size,
                                             const RotationReader& rotation) {
  // One half size while every node has the first one's; rotations only
  // where some node is turned.
  auto half = [](const Size& s) {
    return std::make_pair(std::fabs(s.getW()) / 2.f, std::fabs(s.getH()) / 2.f);
  };
  std::tie(uniformHalf[0], uniformHalf[1]) = half(size(ids[0]));
  if (!size.isConstant()) {
    unsigned int slot = 1;
    while (slot < nodeCount &&
           half(size(ids[slot])) == std::make_pair(uniformHalf[0], uniformHalf[1]))
      ++slot;
    if (slot < nodeCount) {
      nodeHalf.resize(2 * std::size_t(nodeCount));
      for (unsigned int i = 0; i < nodeCount; ++i)
        std::tie(nodeHalf[2 * std::size_t(i)], nodeHalf[2 * std::size_t(i) + 1]) =
            half(size(ids[i]));
    }
  }
  if (!rotation.isConstant() || rotation.value() != 0.0) {
    unsigned int slot = 0;
    while (slot < nodeCount && rotation(ids[slot]) == 0.0) ++slot;
    if (slot < nodeCount) {
      nodeRotation.resize(nodeCount);
      for (unsigned int i = 0; i < nodeCount; ++i) nodeRotation[i] = float(rotation(ids[i]));
    }
  }
  if (nodeHalf.empty()) {
    maxNodeExtent = 2.f * std::max(uniformHalf[0], uniformHalf[1]);
  } else {
    for (float h : nodeHalf) maxNodeExtent = std::max(maxNodeExtent, 2.f * h);
  }
}

void GlVertexArrayGraphRenderer::readNodeColors(const std::vector<unsigned int>& ids,
                                                const GlGraphInputData& data) {
  const auto fill = nodeReader(data.getElementColor(), defaultFill);
  const auto border = nodeReader(data.getElementBorderColor(), defaultBorder);
  for (auto [colors, reader] : {std::pair(&nodeFill, &fill), std::pair(&nodeBorder, &border)}) {
    if (reader->isConstant()) {
      colors->append(reader->value(), nodeCount);
    } else {
      for (unsigned int id : ids) colors->append((*reader)(id));
    }
  }
}

void GlVertexArrayGraphRenderer::measureNodes(const Coord& low, const Coord& high) {
  usualBorder = usualColor(nodeBorder);
  usualFill = usualColor(nodeFill);
  if (nodeHalf.empty() && nodeRotation.empty()) {
    // One box size, none turned: the centres' extent, widened by it.
    const Coord half(uniformHalf[0], uniformHalf[1], 0.f);
    box.expand(low - half);
    box.expand(high + half);
    return;
  }
  for (unsigned int i = 0; i < nodeCount; ++i) {
    Coord q[4];
    corners(i, nodeCentre[i], 0.f, 0.f, q);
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

void GlVertexArrayGraphRenderer::corners(unsigned int slot, const Coord& p, float minHalfW,
                                         float minHalfH, Coord (&out)[4]) const {
  float halfW, halfH;
  halfSize(slot, halfW, halfH);
  halfW = std::max(halfW, minHalfW);
  halfH = std::max(halfH, minHalfH);
  float c = 1.f, s = 0.f;
  if (!nodeRotation.empty() && nodeRotation[slot] != 0.f) {
    c = float(std::cos(nodeRotation[slot] * M_PI / 180.0));
    s = float(std::sin(nodeRotation[slot] * M_PI / 180.0));
  }
  const float k[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
  for (int i = 0; i < 4; ++i)
    out[i] = Coord(p.x + k[i][0] * c - k[i][1] * s, p.y + k[i][0] * s + k[i][1] * c, p.z);
}

void GlVertexArrayGraphRenderer::buildRows() {
  const unsigned int count = unsigned(nodeCentre.size());
  const bool sameReach = nodeHalf.empty() && nodeRotation.empty();
  rowX.resize(count);
  std::vector<OrderGroup> groups;
  // Rows by y, each in x order (nodes of equal centre in slot order).
  bool layered = groupedOrder(
      count, MAX_ROWS, [this](unsigned int i) { return orderedBits(nodeCentre[i].y); },
      [this](unsigned int i) { return orderedBits(nodeCentre[i].x); },
      [this](unsigned int k, unsigned int, std::uint64_t x) {
        rowX[k] = fromOrderedBits(std::uint32_t(x));
      },
      rowOrder, groups);
  if (!layered) {
    // Not layered: one sort of (y, x) pairs.
    groupedOrder(
        count, 1, [](unsigned int) { return 0u; },
        [this](unsigned int i) {
          return std::uint64_t(orderedBits(nodeCentre[i].y)) << 32 | orderedBits(nodeCentre[i].x);
        },
        [this](unsigned int k, unsigned int, std::uint64_t x) {
          rowX[k] = fromOrderedBits(std::uint32_t(x));
        },
        rowOrder, groups);
    groups.clear();
    for (unsigned int k = 0; k < count; ++k)
      if (k + 1 == count || nodeCentre[rowOrder[k + 1]].y != nodeCentre[rowOrder[k]].y)
        groups.push_back({orderedBits(nodeCentre[rowOrder[k]].y), k + 1});
  }
  rows.reserve(groups.size());
  unsigned int first = 0;
  for (const OrderGroup& g : groups) {
    Row row{fromOrderedBits(std::uint32_t(g.value)), first, g.end, uniformHalf[0], uniformHalf[1]};
    if (!sameReach) {
      row.reachW = row.reachH = 0.f;
      for (unsigned int k = first; k < g.end; ++k) {
        float w, h;
        reach(rowOrder[k], w, h);
        row.reachW = std::max(row.reachW, w);
        row.reachH = std::max(row.reachH, h);
      }
    }
    maxReachW = std::max(maxReachW, row.reachW);
    maxReachH = std::max(maxReachH, row.reachH);
    rows.push_back(row);
    first = g.end;
  }
  rowGaps.build(rowX.size(), [this](std::size_t k) { return rowX[k + 1] - rowX[k]; });
}

void GlVertexArrayGraphRenderer::buildEdges(const GlGraphInputData& data) {
  const Graph* graph = data.getGraph();
  const Graph* root = graph->getRoot();
  if (!root) return;
  const auto bends = edgeReader(data.getElementLayout(), std::vector<Coord>());
  const auto color = edgeReader(data.getElementColor(), defaultEdge);
  const bool checkMembership = graph != root;
  const bool mayBend = !bends.isConstant() || !bends.value().empty();
  std::size_t expected = graph->numberOfEdges();
  edgeEnds.reserve(2 * expected);
  // The edges come a block at a time, from the graph's list or its
  // iterator, and their ends with them.
  constexpr std::size_t BLOCK = 1024;
  const std::vector<edge>* list = graph->edgeList();
  Iterator<edge>* it = list ? nullptr : graph->getEdges();
  std::size_t next = 0;  // in list
  auto more = [&] { return list ? next < list->size() : it->hasNext(); };
  std::vector<edge> block;
  block.reserve(BLOCK);
  std::vector<std::pair<node, node>> ends(BLOCK);
  if (list && !checkMembership && !mayBend && color.isConstant() &&
      list->size() >= SIDE_BY_SIDE_NODES) {
    buildStraightEdgesInParts(*list, *graph);
    edgeColor.append(color.value(), edgeCount);
    return;
  }
  bool anyBend = false;
  while (more()) {
    block.clear();
    while (block.size() < BLOCK && more()) {
      const edge e = list ? (*list)[next++] : it->next();
      if (e.isValid() && (!checkMembership || (root->isElement(e) && graph->isElement(e))))
        block.push_back(e);
    }
    graph->endsOf(block.data(), block.size(), ends.data());
    for (std::size_t i = 0; i < block.size(); ++i) {
      const edge e = block[i];
      // Both ends must be drawn nodes (with a finite position).
      const unsigned int from = slotOf(ends[i].first.id), to = slotOf(ends[i].second.id);
      if (from == noIndex || to == noIndex) continue;
      const unsigned int place = edgeCount++;
      if (mayBend) {
        for (const Coord& bend : bends(e.id)) {
          if (!finite(bend)) continue;
          if (!anyBend) {
            bendFirst.assign(place + 1, 0u);
            anyBend = true;
          }
          bendPoints.push_back(bend);
          box.expand(bend);
        }
      }
      if (anyBend) bendFirst.push_back(unsigned(bendPoints.size()));
      // Ids are stored once one differs from its place.
      if (edgeIds.empty() && e.id != place) {
        edgeIds.resize(place);
        std::iota(edgeIds.begin(), edgeIds.end(), 0u);
        edgeIds.reserve(expected);
        edgeIndex.assign(place, 0u);
        std::iota(edgeIndex.begin(), edgeIndex.end(), 0u);
      }
      if (!edgeIds.empty()) {
        if (e.id >= edgeIndex.size()) edgeIndex.resize(std::size_t(e.id) + 1, noIndex);
        edgeIndex[e.id] = place;
        edgeIds.push_back(e.id);
      }
      edgeEnds.push_back(from);
      edgeEnds.push_back(to);
      if (!color.isConstant()) edgeColor.append(color(e.id));
    }
  }
  delete it;
  if (color.isConstant()) edgeColor.append(color.value(), edgeCount);
}

void GlVertexArrayGraphRenderer::buildStraightEdgesInParts(const std::vector<edge>& list,
                                                           const Graph& graph) {
  // Each part writes to its own places; the later ones close up after a
  // part that dropped edges.
  const std::size_t total = list.size();
  std::vector<unsigned int> ids(total);
  edgeEnds.resize(2 * total);
  auto slot = [this](unsigned int id) { return slotOf(id); };
  auto read = [&](std::size_t first, std::size_t count) {
    return readDrawnEdges(list.data() + first, count, graph, slot, edgeEnds.data() + 2 * first,
                          ids.data() + first);
  };
  std::size_t kept = 0;
  auto join = [&](std::size_t first, std::size_t count) {
    if (kept != first) {
      std::copy_n(ids.begin() + first, count, ids.begin() + kept);
      std::copy_n(edgeEnds.begin() + 2 * first, 2 * count, edgeEnds.begin() + 2 * kept);
    }
    kept += count;
  };
  inParts(total, SIDE_BY_SIDE_PARTS, read, join);
  edgeCount = unsigned(kept);
  edgeEnds.resize(2 * kept);
  ids.resize(kept);
  // Ids are stored only where one differs from its place.
  if (indexIds(ids, edgeIndex)) edgeIds = std::move(ids);
}

// Lower end and upper end of a straight edge; a level edge goes left to right.
void GlVertexArrayGraphRenderer::lowHigh(unsigned int i, const Coord*& low,
                                         const Coord*& high) const {
  const Coord* a = &nodeCentre[edgeEnds[2 * std::size_t(i)]];
  const Coord* b = &nodeCentre[edgeEnds[2 * std::size_t(i) + 1]];
  if (a->y > b->y || (a->y == b->y && a->x > b->x)) std::swap(a, b);
  low = a;
  high = b;
}

// In a flat drawing, from the band alone.
void GlVertexArrayGraphRenderer::bandEnds(const Band& band, unsigned int k, Coord& low,
                                          Coord& high) const {
  if (flat) {
    low = Coord(bandA[k], band.low, flatZ);
    high = Coord(bandB[k], band.high, flatZ);
  } else {
    const Coord *a, *b;
    lowHigh(bandOrder[k], a, b);
    low = *a;
    high = *b;
  }
}

void GlVertexArrayGraphRenderer::buildBands() {
  const unsigned int count = edgeCount;
  std::vector<unsigned int> straight;  // places of the straight edges, where some are bent
  if (!bendFirst.empty()) {
    for (unsigned int i = 0; i < count; ++i)
      (bendFirst[i + 1] > bendFirst[i] ? looseEdges : straight).push_back(i);
  }
  const bool allStraight = bendFirst.empty();
  const unsigned int bandCount = allStraight ? count : unsigned(straight.size());
  auto edgeAt = [&](unsigned int j) { return allStraight ? j : straight[j]; };
  bandA.resize(bandCount);
  bandB.resize(bandCount);
  auto ends = [&](unsigned int j) {
    const Coord *low, *high;
    lowHigh(edgeAt(j), low, high);
    return std::make_pair(low, high);
  };
  auto emit = [&](unsigned int k, unsigned int, std::uint64_t x) {
    bandA[k] = fromOrderedBits(std::uint32_t(x >> 32));
    bandB[k] = fromOrderedBits(std::uint32_t(x));
  };
  // Bands by the y of their two ends, each by the x of the lower end, then
  // of the upper end (edges alike in place order).
  std::vector<OrderGroup> groups;
  bool layered = groupedOrder(
      bandCount, MAX_BANDS,
      [&](unsigned int j) {
        auto e = ends(j);
        return std::uint64_t(orderedBits(e.first->y)) << 32 | orderedBits(e.second->y);
      },
      [&](unsigned int j) {
        auto e = ends(j);
        return std::uint64_t(orderedBits(e.first->x)) << 32 | orderedBits(e.second->x);
      },
      emit, bandOrder, groups);
  if (!layered) {
    // Not layered: bands of few edges each, one comparison sort.
    bandOrder.resize(bandCount);
    std::iota(bandOrder.begin(), bandOrder.end(), 0u);
    std::sort(bandOrder.begin(), bandOrder.end(), [&](unsigned int i, unsigned int j) {
      auto a = ends(i), b = ends(j);
      if (a.first->y != b.first->y) return a.first->y < b.first->y;
      if (a.second->y != b.second->y) return a.second->y < b.second->y;
      if (a.first->x != b.first->x) return a.first->x < b.first->x;
      if (a.second->x != b.second->x) return a.second->x < b.second->x;
      return i < j;
    });
    groups.clear();
    for (unsigned int k = 0; k < bandCount; ++k) {
      auto e = ends(bandOrder[k]);
      bandA[k] = e.first->x;
      bandB[k] = e.second->x;
      std::uint64_t key = std::uint64_t(orderedBits(e.first->y)) << 32 | orderedBits(e.second->y);
      if (groups.empty() || groups.back().value != key)
        groups.push_back({key, k + 1});
      else
        groups.back().end = k + 1;
    }
  }
  if (!allStraight)
    for (unsigned int& k : bandOrder) k = straight[k];
  std::vector<unsigned int>().swap(straight);
  bands.reserve(groups.size());
  unsigned int first = 0;
  for (const OrderGroup& g : groups) {
    Band band{fromOrderedBits(std::uint32_t(g.value >> 32)),
              fromOrderedBits(std::uint32_t(g.value)), first, g.end, true};
    for (unsigned int k = first + 1; k < g.end && band.monotone; ++k)
      if (bandB[k] < bandB[k - 1]) band.monotone = false;
    maxBandSpan = std::max(maxBandSpan, band.high - band.low);
    bands.push_back(band);
    first = g.end;
  }
  bandGaps.build(bandA.size(), [this](std::size_t k) { return bandGap(unsigned(k)); });
  bandEndGaps.build(bandA.size(), [this](std::size_t k) { return bandEndGap(unsigned(k)); });
}

GlVertexArrayGraphRenderer::Parents GlVertexArrayGraphRenderer::findParents() {
  // The first in-edge of a node is its parent's.
  const std::size_t n = nodeCount, edges = edgeCount;
  nodeWeight.assign(n, 1.f);
  nodeIsParent.assign(n, false);
  Parents parents;
  parents.edge.assign(edges, false);
  std::vector<bool> hasParent(n, false);
  for (std::size_t i = 0; i < edges; ++i) {
    unsigned int from = edgeEnds[2 * i], to = edgeEnds[2 * i + 1];
    if (from == to || hasParent[to]) continue;
    hasParent[to] = true;
    parents.edge[i] = true;
    nodeIsParent[from] = true;
    const float parentY = nodeCentre[from].y, childY = nodeCentre[to].y;
    parents.childrenBelow = parents.childrenBelow && childY < parentY;
    parents.childrenAbove = parents.childrenAbove && childY > parentY;
  }
  return parents;
}

void GlVertexArrayGraphRenderer::weighSubtrees(const Parents& parents) {
  // Subtree sizes along the parent edges. Where every parent is above its
  // children (or every one below), the bands, ordered by the lower row,
  // already go from the leaves up; they hold the straight edges only.
  bool alongBands = true;
  for (unsigned int i : looseEdges)
    if (parents.edge[i]) alongBands = false;
  if (alongBands && parents.childrenBelow)
    weighInOrder(parents.edge, bandOrder.begin(), bandOrder.end());
  else if (alongBands && parents.childrenAbove)
    weighInOrder(parents.edge, bandOrder.rbegin(), bandOrder.rend());
  else
    weighFromLeaves(parents.edge);
}

// Adds each child's weight to its parent's, along parent edges ordered from
// the leaves up. Consecutive edges of one parent (a fan) add up in a local
// sum, in the same order, so the result is the same.
template <typename EdgeIterator>
void GlVertexArrayGraphRenderer::weighInOrder(const std::vector<bool>& parentEdge,
                                              EdgeIterator first, EdgeIterator last) {
  unsigned int parent = noIndex;
  float sum = 0.f;
  for (; first != last; ++first) {
    const unsigned int i = *first;
    if (!parentEdge[i]) continue;
    const unsigned int from = edgeEnds[2 * std::size_t(i)], to = edgeEnds[2 * std::size_t(i) + 1];
    if (from != parent) {
      if (parent != noIndex) nodeWeight[parent] = sum;
      parent = from;
      sum = nodeWeight[from];
    }
    sum += nodeWeight[to];
  }
  if (parent != noIndex) nodeWeight[parent] = sum;
}

void GlVertexArrayGraphRenderer::weighFromLeaves(const std::vector<bool>& parentEdge) {
  const std::size_t n = nodeCount;
  std::vector<unsigned int> parent(n, noIndex), pending(n, 0u);
  for (std::size_t i = 0; i < parentEdge.size(); ++i) {
    if (!parentEdge[i]) continue;
    unsigned int from = edgeEnds[2 * i], to = edgeEnds[2 * i + 1];
    parent[to] = from;
    ++pending[from];
  }
  std::vector<unsigned int> ready;
  for (unsigned int i = 0; i < n; ++i)
    if (pending[i] == 0) ready.push_back(i);
  while (!ready.empty()) {
    unsigned int i = ready.back();
    ready.pop_back();
    unsigned int p = parent[i];
    if (p == noIndex) continue;
    nodeWeight[p] += nodeWeight[i];
    if (--pending[p] == 0) ready.push_back(p);
  }
}

void GlVertexArrayGraphRenderer::colorChanged(const GlGraphInputData& data, node n, edge e) {
  if (stale) return;  // the next build reads every colour anyway
  unsigned int slot = n.isValid() ? slotOf(n.id) : noIndex;
  if (slot != noIndex) {
    const ColorProperty* fill = data.getElementColor();
    const ColorProperty* border = data.getElementBorderColor();
    nodeFill.set(slot, fill ? fill->getNodeValue(n) : defaultFill);
    nodeBorder.set(slot, border ? border->getNodeValue(n) : defaultBorder);
  }
  unsigned int place = e.isValid() ? placeOf(e.id) : noIndex;
  if (place != noIndex) {
    const ColorProperty* colors = data.getElementColor();
    edgeColor.set(place, colors ? colors->getEdgeValue(e) : defaultEdge);
  }
}

// --- What a frame draws ------------------------------------------------------

void GlVertexArrayGraphRenderer::collectAll() {
  frameBySlot = true;
  frameNodes.resize(nodeCount);
  std::iota(frameNodes.begin(), frameNodes.end(), 0u);
  frameNodeRows.clear();
  frameEdges.resize(bandOrder.size());
  std::iota(frameEdges.begin(), frameEdges.end(), 0u);
  frameEdgeBands.clear();
  for (unsigned int b = 0; b < bands.size(); ++b) frameEdgeBands.push_back({b, bands[b].last});
  frameEdgeRuns.clear();
  frameStrokes.clear();
  frameEdgeMarks = frameEdges.size();
  frameLooseEdges = looseEdges.size();
}

void GlVertexArrayGraphRenderer::collectNodes(const Mapping& m, const Viewport& vp) {
  frameBySlot = false;
  frameNodes.clear();
  frameNodeRows.clear();
  const bool alike = marksAlike(m);
  const double markW = MARK_HALF_PIXELS / m.sx, markH = MARK_HALF_PIXELS / m.sy;
  const double y0 = m.y0 - maxReachH - markH, y1 = m.y1 + maxReachH + markH;
  auto firstRow = std::lower_bound(rows.begin(), rows.end(), y0,
                                   [](const Row& r, double y) { return double(r.y) < y; });
  if (columnStamp.size() < std::size_t(vp.width) + 2) columnStamp.assign(vp.width + 2, 0u);
  long pixelRow = std::numeric_limits<long>::min();
  for (auto row = firstRow; row != rows.end() && double(row->y) <= y1; ++row) {
    if (double(row->y) + row->reachH + markH < m.y0 || double(row->y) - row->reachH - markH > m.y1)
      continue;
    if (alike) {
      frameRowSpans += gatherRow(*row, m);
      continue;
    }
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
    const std::size_t before = frameNodes.size();
    while (k < row->last && double(rowX[k]) <= right) {
      double column = std::floor(rowX[k] * m.sx + m.tx);
      if (column >= vp.x && column < vp.x + vp.width) {
        std::size_t c = std::size_t(column - vp.x);
        if (columnStamp[c] != stamp) {
          columnStamp[c] = stamp;
          frameNodes.push_back(k);
        }
        // Skip the columns another row of this pixel row has marked.
        while (c + 1 < std::size_t(vp.width) && columnStamp[c + 1] == stamp) {
          ++c;
          column += 1.0;
        }
      } else {
        frameNodes.push_back(k);  // off screen, reaching into it
      }
      // Skip the rest of this pixel column.
      float boundary = float((column + 1.0 - m.tx) / m.sx);
      k = gallop(k + 1, row->last, [&](unsigned int i) { return rowX[i] >= boundary; });
    }
    if (frameNodes.size() > before)
      frameNodeRows.push_back({unsigned(row - rows.begin()), unsigned(frameNodes.size())});
  }
}

bool GlVertexArrayGraphRenderer::marksAlike(const Mapping& m) const {
  return flat && nodeHalf.empty() && nodeRotation.empty() && nodeFill.isUniform() &&
         nodeBorder.isUniform() && nodeFill.uniform().a == 255 &&
         2.0 * std::max(uniformHalf[0] * m.sx, uniformHalf[1] * m.sy) < TINY_NODE_PIXELS;
}

// From a node, the marks run on to the next gap wider than a mark (the
// marks on both sides of narrower ones touch), and on past it where the
// columns still touch; the spans end off the view's sides.
std::size_t GlVertexArrayGraphRenderer::gatherRow(const Row& row, const Mapping& m) {
  const double hw = std::max(uniformHalf[0] * m.sx, MARK_HALF_PIXELS);
  const double hh = std::max(uniformHalf[1] * m.sy, MARK_HALF_PIXELS);
  const double y = row.y * m.sy + m.ty;
  auto pixels = [&](unsigned int k) { return markPixels(rowX[k] * m.sx + m.tx, y, hw, hh); };
  const auto begin = rowX.begin();
  unsigned int k = unsigned(
      std::lower_bound(begin + row.first, begin + row.last, float(m.x0 - hw / m.sx)) - begin);
  const unsigned int end =
      unsigned(std::upper_bound(begin + k, begin + row.last, float(m.x1 + hw / m.sx)) - begin);
  const float touching = float((2.0 * hw - 0.01) / m.sx);
  auto gap = [this](std::size_t i) { return rowX[i + 1] - rowX[i]; };
  std::size_t spans = 0;
  while (k < end) {
    MarkSpan span = pixels(k);
    unsigned int last = k;
    while (true) {
      last = unsigned(rowGaps.firstAbove(last, end - 1, touching, gap));
      span.last = pixels(last).last;
      if (last + 1 >= end || pixels(last + 1).first > span.last + 1.0) break;
      ++last;
    }
    frameMarkSpans.push_back(span);
    ++spans;
    k = last + 1;
  }
  return spans;
}

std::size_t GlVertexArrayGraphRenderer::collectBand(const Band& band, const Mapping& m, double x0,
                                                    double x1, double y0, double y1,
                                                    std::vector<unsigned int>& out,
                                                    std::vector<Run>* runs) const {
  if (band.high < y0 || band.low > y1) return 0;
  // Where the band's edges cross the bottom and the top of the box.
  double span = double(band.high) - double(band.low);
  double s0 = 0.0, s1 = 1.0;
  if (span > 0.0) {
    s0 = std::clamp((y0 - band.low) / span, 0.0, 1.0);
    s1 = std::clamp((y1 - band.low) / span, 0.0, 1.0);
  }
  auto bottom = [&](unsigned int k) { return along(bandA[k], bandB[k], s0); };
  auto top = [&](unsigned int k) { return along(bandA[k], bandB[k], s1); };
  const std::size_t before = out.size();
  if (!band.monotone) {
    for (unsigned int k = band.first; k < band.last; ++k)
      if (std::max(bottom(k), top(k)) >= x0 && std::min(bottom(k), top(k)) <= x1) out.push_back(k);
    return out.size() - before;
  }
  unsigned int k = firstWhere(band.first, band.last,
                              [&](unsigned int i) { return std::max(bottom(i), top(i)) >= x0; });
  unsigned int end =
      firstWhere(k, band.last, [&](unsigned int i) { return std::min(bottom(i), top(i)) > x1; });
  if (!runs) {
    for (; k < end; ++k) out.push_back(k);
    return out.size() - before;
  }
  const bool level = std::floor(band.low * m.sy + m.ty) == std::floor(band.high * m.sy + m.ty);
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
  // Consecutive marks whose entries into the box (along its outline) and
  // crossings of its top are each at most a pixel apart leave no pixel
  // between them uncovered: from three on, they are a run, drawn as the area
  // they cover.
  // A band within one pixel row is a row of horizontal strokes: marks whose
  // columns touch the run's are a run, drawn as one stroke.
  const unsigned int bandIndex = unsigned(&band - bands.data());
  const unsigned int shortest = level ? 2 : 3;
  auto column = [&](double x) { return std::floor(x * m.sx + m.tx); };
  const Color* runColour = nullptr;
  const float strokeY =
      level ? float((std::floor(band.low * m.sy + m.ty) + 0.5 - m.ty) / m.sy) : NO_STROKE;
  Run run{bandIndex, 0, 0, 0.f, 0.f, strokeY};
  unsigned int runLength = 0;
  double lastBottom = 0.0, lastTop = 0.0;  // columns: of the last mark, or the run's ends
  std::size_t marks = 0;
  auto flush = [&] {
    if (runLength >= shortest) {
      runs->push_back(run);
    } else if (runLength > 0) {
      out.push_back(run.first);
      if (runLength == 2) out.push_back(run.last);
    }
    runLength = 0;
  };
  auto take = [&](unsigned int i) {
    ++marks;
    // (A uniform colour is read without the place's edge.)
    const Color& colour = edgeColor.isUniform() ? edgeColor.uniform() : edgeColor[bandOrder[i]];
    float left = std::min(bandA[i], bandB[i]), right = std::max(bandA[i], bandB[i]);
    double columnBottom = level ? column(left) : std::floor(entry(i));
    double columnTop = level ? column(right) : column(top(i));
    bool joins = runLength > 0 && colour == *runColour &&
                 (level ? columnBottom <= lastTop + 1.0 && columnTop >= lastBottom - 1.0
                        : std::fabs(columnBottom - lastBottom) <= 1.0 &&
                              std::fabs(columnTop - lastTop) <= 1.0);
    if (joins) {
      run.last = i;
      ++runLength;
      if (level) {
        run.left = std::min(run.left, left);
        run.right = std::max(run.right, right);
        lastBottom = std::min(lastBottom, columnBottom);
        lastTop = std::max(lastTop, columnTop);
        return;
      }
    } else {
      flush();
      if (colour.a == 255) {
        // Only opaque edges: translucent ones show how many overlap.
        runColour = &colour;
        run.first = run.last = i;
        run.left = left;
        run.right = right;
        runLength = 1;
      } else {
        out.push_back(i);
      }
    }
    lastBottom = columnBottom;
    lastTop = columnTop;
  };
  // In one opaque colour, the edges up to the next gap between ends wider
  // than a pixel cross the box's bottom and top each within a pixel of the
  // one before: the run takes them all at once, to the last of them, and
  // stays one mark.
  const bool chains = !level && edgeColor.isUniform() && edgeColor.uniform().a == 255;
  const float touching = float(0.99 / m.sx);
  auto endGap = [this](std::size_t i) { return bandEndGap(unsigned(i)); };
  while (k < end) {
    take(k);
    const unsigned int j =
        chains ? unsigned(bandEndGaps.firstAbove(k, end - 1, touching, endGap)) : k;
    if (j > k) {
      runLength += j - k;
      run.last = j;
      lastBottom = std::floor(entry(j));
      lastTop = column(top(j));
      k = j + 1;
      continue;
    }
    double nextEntry = std::floor(entry(k)) + 1.0;
    double nextTop = (std::floor(top(k) * m.sx + m.tx) + 1.0 - m.tx) / m.sx;
    k = gallop(k + 1, end,
               [&](unsigned int i) { return entry(i) >= nextEntry || top(i) >= nextTop; });
  }
  flush();
  return marks;
}

// A band within one pixel row (or its part in one), its edges in one opaque
// colour and at one z: they are horizontal strokes, and what is seen of all
// such bands in that pixel row is the union of their strokes, the row's
// cover, drawn at the end as one stroke per span.
std::size_t GlVertexArrayGraphRenderer::collectLevelBand(const Band& band, const Mapping& m,
                                                         double x0, double x1, double pixelRow,
                                                         double sFrom, double sTo) {
  if (band.first == band.last) return 0;
  // This pixel row's cover: columns [first, second], in order, apart.
  auto found = std::find_if(frameCover.begin(), frameCover.end(),
                            [&](const Cover& c) { return c.pixelRow == pixelRow; });
  if (found == frameCover.end()) {
    frameCover.push_back({pixelRow, {}});
    found = frameCover.end() - 1;
  }
  std::vector<CoverSpan>& cover = found->spans;
  coverScratch.clear();
  const std::size_t spans = spanLevelBand(band, m, x0, x1, sFrom, sTo);
  // Merge what this band covers into the cover (both in order).
  if (!coverScratch.empty()) {
    std::size_t middle = cover.size();
    cover.insert(cover.end(), coverScratch.begin(), coverScratch.end());
    std::inplace_merge(cover.begin(), cover.begin() + std::ptrdiff_t(middle), cover.end(),
                       [](const CoverSpan& a, const CoverSpan& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (const CoverSpan& span : cover) {
      CoverSpan* last = kept > 0 ? &cover[kept - 1] : nullptr;
      if (last && span.first <= last->last + 1.0) {
        last->last = std::max(last->last, span.last);
        last->left = std::min(last->left, span.left);
        last->right = std::max(last->right, span.right);
      } else {
        cover[kept++] = span;
      }
    }
    cover.resize(kept);
  }
  return spans;
}

// The band's part from sFrom to sTo of its way up, into coverScratch as
// spans of touching columns: from an edge, the edges run on to the next gap
// that may be wider than a pixel column (narrower ones leave none between
// the edges on both sides), and on past it where the columns still touch.
// A whole band's gaps are those between its edges; a part's, at most the
// wider of those between their lower and their upper ends.
std::size_t GlVertexArrayGraphRenderer::spanLevelBand(const Band& band, const Mapping& m, double x0,
                                                      double x1, double sFrom, double sTo) {
  const bool whole = sFrom == 0.0 && sTo == 1.0;
  auto from = [&](unsigned int i) {
    return whole ? double(bandA[i]) : along(bandA[i], bandB[i], sFrom);
  };
  auto to = [&](unsigned int i) {
    return whole ? double(bandB[i]) : along(bandA[i], bandB[i], sTo);
  };
  auto low = [&](unsigned int i) { return std::min(from(i), to(i)); };
  auto high = [&](unsigned int i) { return std::max(from(i), to(i)); };
  auto column = [&](double x) { return std::floor(std::clamp(x, x0, x1) * m.sx + m.tx); };
  unsigned int k = firstWhere(band.first, band.last, [&](unsigned int i) { return high(i) >= x0; });
  const unsigned int end = firstWhere(k, band.last, [&](unsigned int i) { return low(i) > x1; });
  const float touching = float(0.99 / m.sx);
  const GapIndex& gaps = whole ? bandGaps : bandEndGaps;
  auto gap = [&](std::size_t i) { return whole ? bandGap(unsigned(i)) : bandEndGap(unsigned(i)); };
  std::size_t spans = 0;
  while (k < end) {
    unsigned int last = k;
    double lastColumn = 0.0;
    while (true) {
      last = unsigned(gaps.firstAbove(last, end - 1, touching, gap));
      lastColumn = column(high(last));
      if (last + 1 >= end || column(low(last + 1)) > lastColumn + 1.0) break;
      ++last;
    }
    coverScratch.push_back({column(low(k)), lastColumn, float(low(k)), float(high(last))});
    ++spans;
    k = last + 1;
  }
  return spans;
}

void GlVertexArrayGraphRenderer::collectEdges(const Mapping& m) {
  frameEdges.clear();
  frameEdgeBands.clear();
  frameEdgeRuns.clear();
  frameStrokes.clear();
  frameEdgeMarks = 0;
  frameLooseEdges = looseEdges.size();
  const double tolerance = 1.0 / std::min(m.sx, m.sy);
  const double y0 = m.y0 - tolerance, y1 = m.y1 + tolerance;
  auto band = std::lower_bound(bands.begin(), bands.end(), y0 - maxBandSpan,
                               [](const Band& b, double y) { return double(b.low) < y; });
  // Bands within one pixel row share it: in one opaque colour for all, a
  // band draws only where the others leave gaps.
  frameCover.clear();
  const bool oneColour = flat && edgeColor.isUniform() && edgeColor.uniform().a == 255;
  for (; band != bands.end() && double(band->low) <= y1; ++band) {
    const std::size_t before = frameEdges.size();
    const double lowRow = std::floor(band->low * m.sy + m.ty);
    const double highRow = std::floor(band->high * m.sy + m.ty);
    const double x0 = m.x0 - tolerance, x1 = m.x1 + tolerance;
    const bool thin = oneColour && band->monotone && band->high >= y0 && band->low <= y1 &&
                      (band->high - band->low) * m.sy < 1.0;
    if (thin && lowRow == highRow) {
      frameEdgeMarks += collectLevelBand(*band, m, x0, x1, lowRow, 0.0, 1.0);
    } else if (thin && lowRow + 1.0 == highRow) {
      // Less than a pixel high across a pixel row's boundary: a part in each row.
      double s = (highRow - m.ty) / m.sy;
      s = std::clamp((s - band->low) / (double(band->high) - band->low), 0.0, 1.0);
      frameEdgeMarks += collectLevelBand(*band, m, x0, x1, lowRow, 0.0, s);
      frameEdgeMarks += collectLevelBand(*band, m, x0, x1, highRow, s, 1.0);
    } else {
      frameEdgeMarks += collectBand(*band, m, x0, x1, y0, y1, frameEdges, &frameEdgeRuns);
    }
    if (frameEdges.size() > before)
      frameEdgeBands.push_back({unsigned(band - bands.begin()), unsigned(frameEdges.size())});
  }
  // Each pixel row's cover, one stroke per span across the row's pixel centres.
  frameStrokes.clear();
  for (const Cover& cover : frameCover) {
    const float y = float((cover.pixelRow + 0.5 - m.ty) / m.sy);
    for (const CoverSpan& span : cover.spans) frameStrokes.push_back({span.left, span.right, y});
  }
}

void GlVertexArrayGraphRenderer::fillFrameArrays(const Mapping& m) {
  fillEdges(m);
  fillNodes(m);
  lastPrimitives = (areaQuads.size() + markQuads.size() + fillQuads.size() + borderQuads.size() +
                    ringQuads.size()) /
                       4 +
                   lines.size() / 2;
}

void GlVertexArrayGraphRenderer::fillEdges(const Mapping& m) {
  lines.clear();
  lineColors.clear();
  areaQuads.clear();
  areaColors.clear();
  auto ends = [this](const Band& band, unsigned int k, Coord& low, Coord& high) {
    bandEnds(band, k, low, high);
  };
  auto line = [this](const Coord& a, const Coord& b, const Color& c) {
    lines.push_back(a);
    lines.push_back(b);
    lineColors.append(c, 2);
  };
  lines.reserve(2 * (frameEdges.size() + 4 * frameEdgeRuns.size() + frameStrokes.size()));
  unsigned int k = 0;
  for (const Span& s : frameEdgeBands) {
    const Band& band = bands[s.group];
    for (; k < s.end; ++k) {
      Coord low, high;
      ends(band, frameEdges[k], low, high);
      line(low, high, edgeColor[bandOrder[frameEdges[k]]]);
    }
  }
  // A run: the area between its first and last edge, and its outline; in a
  // band within one pixel row, a stroke across that row's pixel centres.
  for (const Run& run : frameEdgeRuns) {
    const Band& band = bands[run.band];
    const Color& c = edgeColor[bandOrder[run.first]];
    Coord lowFirst, highFirst, lowLast, highLast;
    ends(band, run.first, lowFirst, highFirst);
    if (run.y != NO_STROKE) {
      line(Coord(run.left, run.y, lowFirst.z), Coord(run.right, run.y, lowFirst.z), c);
      continue;
    }
    ends(band, run.last, lowLast, highLast);
    areaQuads.push_back(lowFirst);
    areaQuads.push_back(lowLast);
    areaQuads.push_back(highLast);
    areaQuads.push_back(highFirst);
    areaColors.append(c, 4);
    line(lowFirst, highFirst, c);
    line(lowLast, highLast, c);
    if (!(lowFirst == lowLast)) line(lowFirst, lowLast, c);
    if (!(highFirst == highLast)) line(highFirst, highLast, c);
  }
  for (const Stroke& stroke : frameStrokes)
    line(Coord(stroke.left, stroke.y, flatZ), Coord(stroke.right, stroke.y, flatZ),
         edgeColor.uniform());
  for (unsigned int i : looseEdges) {
    Coord previous = nodeCentre[edgeEnds[2 * i]];
    const Color& c = edgeColor[i];
    for (unsigned int b = bendFirst[i]; b < bendFirst[i + 1]; ++b) {
      line(previous, bendPoints[b], c);
      previous = bendPoints[b];
    }
    line(previous, nodeCentre[edgeEnds[2 * i + 1]], c);
  }
}

void GlVertexArrayGraphRenderer::fillNodes(const Mapping& m) {
  fillQuads.clear();
  fillColors.clear();
  markQuads.clear();
  borderQuads.clear();
  borderColors.clear();
  ringQuads.clear();
  ringColors.clear();
  const float markW = m.aligned ? float(MARK_HALF_PIXELS / m.sx) : 0.f;
  const float markH = m.aligned ? float(MARK_HALF_PIXELS / m.sy) : 0.f;
  if (frameBySlot) {
    // In drawing order; the centres by slot, from the rows where not kept.
    std::vector<Coord> fromRows;
    if (nodeCentre.empty()) {
      fromRows.resize(nodeCount);
      for (const Row& row : rows)
        for (unsigned int k = row.first; k < row.last; ++k)
          fromRows[rowOrder[k]] = Coord(rowX[k], row.y, flatZ);
    }
    const std::vector<Coord>& centres = nodeCentre.empty() ? fromRows : nodeCentre;
    for (unsigned int slot : frameNodes) fillNode(slot, centres[slot], m, markW, markH);
    return;
  }
  // Flat tiny marks of the usual fill: the pixels each covers, kept as
  // spans by pixel rows and merged across rows (levels less than a pixel
  // apart share their pixel rows) into markQuads, drawn under all others.
  const bool gather = flat && usualFill.a == 255;
  // Touching tiny marks of one opaque colour in a row, gathered into one
  // rectangle [left, right] x [bottom, top] at z.
  bool open = false;
  float left = 0.f, right = 0.f, bottom = 0.f, top = 0.f, z = 0.f;
  Color colour;
  auto close = [&] {
    if (!open) return;
    fillQuads.push_back(Coord(left, bottom, z));
    fillQuads.push_back(Coord(right, bottom, z));
    fillQuads.push_back(Coord(right, top, z));
    fillQuads.push_back(Coord(left, top, z));
    fillColors.append(colour, 4);
    open = false;
  };
  unsigned int k = 0;
  for (const Span& s : frameNodeRows) {
    const Row& row = rows[s.group];
    close();
    for (; k < s.end; ++k) {
      const unsigned int place = frameNodes[k], slot = rowOrder[place];
      const Coord centre(rowX[place], row.y, flat ? flatZ : nodeCentre[slot].z);
      float w, h;
      halfSize(slot, w, h);
      const bool tiny = 2.0 * std::max(w * m.sx, h * m.sy) < TINY_NODE_PIXELS;
      const bool turned = !nodeRotation.empty() && nodeRotation[slot] != 0.f;
      const Color& c = nodeFill[slot].a == 0 ? nodeBorder[slot] : nodeFill[slot];
      const bool ringed = !(nodeBorder[slot] == usualBorder) && nodeBorder[slot].a > 0;
      if (!tiny || turned || c.a != 255 || ringed) {
        close();
        fillNode(slot, centre, m, markW, markH);
        continue;
      }
      if (gather && c == usualFill) {
        gatherMark(centre, w, h, m);
        continue;
      }
      const float hw = std::max(w, markW), hh = std::max(h, markH);
      if (open && c == colour && centre.x - hw <= right && centre.y - hh == bottom &&
          centre.y + hh == top && centre.z == z) {
        right = std::max(right, centre.x + hw);
        continue;
      }
      close();
      open = true;
      left = centre.x - hw;
      right = centre.x + hw;
      bottom = centre.y - hh;
      top = centre.y + hh;
      z = centre.z;
      colour = c;
    }
  }
  close();
  mergeMarks(m);
}

// The window pixels whose centres lie in a mark about (x, y), from x - hw
// to x + hw and from y - hh to y + hh, the upper sides open (as GL fills).
GlVertexArrayGraphRenderer::MarkSpan GlVertexArrayGraphRenderer::markPixels(double x, double y,
                                                                            double hw, double hh) {
  return {std::ceil(y - hh - 0.5), std::ceil(y + hh - 0.5) - 1.0, std::ceil(x - hw - 0.5),
          std::ceil(x + hw - 0.5) - 1.0};
}

// A tiny mark (its box at least 3 pixels wide and high): one span of the
// pixels it covers, joined to the last span where that one has the same rows
// and touches it.
void GlVertexArrayGraphRenderer::gatherMark(const Coord& centre, float w, float h,
                                            const Mapping& m) {
  const MarkSpan span =
      markPixels(centre.x * m.sx + m.tx, centre.y * m.sy + m.ty,
                 std::max(w * m.sx, MARK_HALF_PIXELS), std::max(h * m.sy, MARK_HALF_PIXELS));
  if (!frameMarkSpans.empty()) {
    MarkSpan& last = frameMarkSpans.back();
    if (last.rowLow == span.rowLow && last.rowHigh == span.rowHigh &&
        span.first <= last.last + 1.0 && span.last >= last.first - 1.0) {
      last.first = std::min(last.first, span.first);
      last.last = std::max(last.last, span.last);
      return;
    }
  }
  frameMarkSpans.push_back(span);
}

// The gathered spans by rows and columns, those of the same rows that touch
// merged, each a rectangle on the pixel grid: the pixels drawn are the
// marks' own.
void GlVertexArrayGraphRenderer::mergeMarks(const Mapping& m) {
  std::sort(frameMarkSpans.begin(), frameMarkSpans.end(), [](const MarkSpan& a, const MarkSpan& b) {
    return std::tie(a.rowLow, a.rowHigh, a.first) < std::tie(b.rowLow, b.rowHigh, b.first);
  });
  auto world = [&](double column, double pixelRow) {
    return Coord(float((column - m.tx) / m.sx), float((pixelRow - m.ty) / m.sy), flatZ);
  };
  for (std::size_t i = 0; i < frameMarkSpans.size();) {
    const MarkSpan& span = frameMarkSpans[i];
    double last = span.last;
    std::size_t j = i + 1;
    for (; j < frameMarkSpans.size(); ++j) {
      const MarkSpan& next = frameMarkSpans[j];
      if (next.rowLow != span.rowLow || next.rowHigh != span.rowHigh || next.first > last + 1.0)
        break;
      last = std::max(last, next.last);
    }
    markQuads.push_back(world(span.first, span.rowLow));
    markQuads.push_back(world(last + 1.0, span.rowLow));
    markQuads.push_back(world(last + 1.0, span.rowHigh + 1.0));
    markQuads.push_back(world(span.first, span.rowHigh + 1.0));
    i = j;
  }
}

// One node's marks: its fill and border, or if tiny one mark (and a ring).
void GlVertexArrayGraphRenderer::fillNode(unsigned int slot, const Coord& centre, const Mapping& m,
                                          float markW, float markH) {
  float w, h;
  halfSize(slot, w, h);
  bool tiny = m.aligned && 2.0 * std::max(w * m.sx, h * m.sy) < TINY_NODE_PIXELS;
  Coord q[4];
  corners(slot, centre, markW, markH, q);
  fillQuads.insert(fillQuads.end(), q, q + 4);
  if (tiny) {
    // One mark: the fill, or the border where the fill is see-through.
    const Color& c = nodeFill[slot].a == 0 ? nodeBorder[slot] : nodeFill[slot];
    fillColors.append(c, 4);
    // A border unlike the graph's usual one (a highlight) rings the mark,
    // so that it is seen at any zoom.
    if (!(nodeBorder[slot] == usualBorder) && nodeBorder[slot].a > 0) {
      Coord r[4];
      corners(slot, centre, markW + float(2.0 / m.sx), markH + float(2.0 / m.sy), r);
      ringQuads.insert(ringQuads.end(), r, r + 4);
      ringColors.append(nodeBorder[slot], 4);
    }
  } else {
    fillColors.append(nodeFill[slot], 4);
    borderQuads.insert(borderQuads.end(), q, q + 4);
    borderColors.append(nodeBorder[slot], 4);
  }
}

namespace {

// Colours from the array, or the one colour for all.
void colorSource(const UniformColors& colors) {
  if (colors.isUniform()) {
    glDisableClientState(GL_COLOR_ARRAY);
    const Color& c = colors.uniform();
    glColor4ub(c.r, c.g, c.b, c.a);
  } else {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
  }
}

void drawArrays(GLenum mode, const std::vector<Coord>& vertices, const UniformColors& colors) {
  if (vertices.empty()) return;
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  colorSource(colors);
  glDrawArrays(mode, 0, GLsizei(vertices.size()));
}

}  // namespace

void GlVertexArrayGraphRenderer::draw(const GlGraphInputData& data,
                                      const GlGraphRenderingParameters& parameters, float,
                                      const Camera* camera) {
  update(data);
  lastLabelCount = 0;
  frameMarkSpans.clear();
  frameRowSpans = 0;
  Mapping m;
  Viewport vp;
  if (camera) {
    Projector projector(*camera);
    vp = projector.getViewport();
    projector.axisAligned(m);
  }
  if (m.aligned) {
    if (parameters.isDisplayNodes()) {
      collectNodes(m, vp);
    } else {
      frameNodes.clear();
      frameNodeRows.clear();
    }
    if (parameters.isDisplayEdges()) {
      collectEdges(m);
    } else {
      frameEdges.clear();
      frameEdgeBands.clear();
      frameEdgeRuns.clear();
      frameStrokes.clear();
      frameEdgeMarks = frameLooseEdges = 0;
    }
  } else {
    collectAll();
    if (!parameters.isDisplayNodes()) frameNodes.clear();
    if (!parameters.isDisplayEdges()) {
      frameEdges.clear();
      frameEdgeBands.clear();
      frameEdgeMarks = frameLooseEdges = 0;
    }
  }
  fillFrameArrays(m);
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
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  drawArrays(GL_QUADS, areaQuads, areaColors);
  glLineWidth(parameters.getLineWidth());
  drawArrays(GL_LINES, lines, lineColors);
  if (parameters.isDisplayNodeBorders()) drawArrays(GL_QUADS, ringQuads, ringColors);
  if (!markQuads.empty()) {
    glVertexPointer(3, GL_FLOAT, 0, markQuads.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(usualFill.r, usualFill.g, usualFill.b, usualFill.a);
    glDrawArrays(GL_QUADS, 0, GLsizei(markQuads.size()));
  }
  drawArrays(GL_QUADS, fillQuads, fillColors);
  if (!borderQuads.empty() && parameters.isDisplayNodeBorders()) {
    glLineWidth(std::max(parameters.getLineWidth(), MIN_BORDER_WIDTH));
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawArrays(GL_QUADS, borderQuads, borderColors);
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
  // A label property without any text (no value of its own, an empty
  // default) has no label to offer.
  if (labels->getNodeDefaultValue().empty() && labels->nodeStore().storedCount() == 0) return;
  // One label property, one text per node: the same node in two graphs
  // (the scene's and an overlay's) is labelled once.
  const void* owner = labels;
  const int minHeight = parameters.getMinLabelPixelHeight();
  const float minLine = float(GlLabelBoard::lineHeight(GlLabelBoard::MIN_PIXELS));
  labelScratch.clear();
  // A view of a part of a bigger graph (a neighbourhood, whose labels are
  // the bigger graph's): its nodes also weigh their children there.
  const Graph* graph = data.getGraph();
  const Graph* whole = labels->getGraph();
  const bool partOfWhole = graph && whole && whole != graph && whole->getRoot() != graph->getRoot();
  auto wholeOutdeg = [&](node n) {
    return partOfWhole && whole->isElement(n) ? float(whole->outdeg(n)) : 0.f;
  };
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
        const std::string& text = labels->getNodeValue(node(idOfSlot(slot)));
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
          c.id = idOfSlot(slot);
          c.weight = nodeWeight[slot] + wholeOutdeg(node(c.id));
          c.roomBelow = float(below);
          c.above = nodeIsParent[slot];
          c.owner = owner;
          c.color = parameters.getLabelColor();
          labelScratch.push_back(std::move(c));
        }
      }
      // The next candidate at least a smallest label further right (the
      // overlay's: a pixel, as its labels may stack on further lines).
      float boundary = float((cx + step - m.tx) / m.sx);
      k = gallop(k + 1, row.last, [&](unsigned int i) { return rowX[i] >= boundary; });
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
  auto test = [&](const Row& row, unsigned int k) {
    const unsigned int slot = rowOrder[k];
    if (best != noIndex && slot < best) return;  // the last drawn is on top
    Coord q[4];
    corners(slot, Coord(rowX[k], row.y, flat ? flatZ : nodeCentre[slot].z), 0.f, 0.f, q);
    float qx[4], qy[4];
    for (int k = 0; k < 4; ++k) projector.project(q[k], qx[k], qy[k]);
    if (hitsQuad(qx, qy, x, y, NODE_PICK_TOLERANCE)) best = slot;
  };
  if (!m.aligned) {
    for (const Row& row : rows)
      for (unsigned int k = row.first; k < row.last; ++k) test(row, k);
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
        test(*row, unsigned(k - rowX.begin()));
    }
  }
  if (best == noIndex) return false;
  id = idOfSlot(best);
  return true;
}

bool GlVertexArrayGraphRenderer::pickEdge(const Camera& camera, const Mapping& m, float x, float y,
                                          unsigned int& id) const {
  Projector projector(camera);
  const float tolerance2 = EDGE_PICK_TOLERANCE * EDGE_PICK_TOLERANCE;
  unsigned int best = noIndex;
  auto near = [&](const Coord& a, const Coord& b) {
    float ax, ay, bx, by;
    projector.project(a, ax, ay);
    projector.project(b, bx, by);
    return squaredDistanceToSegment(x, y, ax, ay, bx, by) <= tolerance2;
  };
  // The last drawn is on top.
  auto testStraight = [&](const Band& band, unsigned int k) {
    unsigned int i = bandOrder[k];
    if (best != noIndex && i < best) return;
    Coord low, high;
    bandEnds(band, k, low, high);
    if (near(low, high)) best = i;
  };
  auto testLoose = [&](unsigned int i) {
    if (best != noIndex && i < best) return;
    Coord previous = nodeCentre[edgeEnds[2 * i]];
    bool hit = false;
    for (unsigned int b = bendFirst[i]; b < bendFirst[i + 1] && !hit; ++b) {
      hit = near(previous, bendPoints[b]);
      previous = bendPoints[b];
    }
    if (hit || near(previous, nodeCentre[edgeEnds[2 * i + 1]])) best = i;
  };
  if (!m.aligned) {
    for (const Band& band : bands)
      for (unsigned int k = band.first; k < band.last; ++k) testStraight(band, k);
  } else {
    double wx = (x - m.tx) / m.sx, wy = (y - m.ty) / m.sy;
    double tw = (EDGE_PICK_TOLERANCE + 1.f) / m.sx, th = (EDGE_PICK_TOLERANCE + 1.f) / m.sy;
    std::vector<unsigned int> candidates;
    auto band = std::lower_bound(bands.begin(), bands.end(), wy - th - maxBandSpan,
                                 [](const Band& b, double v) { return double(b.low) < v; });
    for (; band != bands.end() && double(band->low) <= wy + th; ++band) {
      candidates.clear();
      collectBand(*band, m, wx - tw, wx + tw, wy - th, wy + th, candidates, nullptr);
      for (unsigned int k : candidates) testStraight(*band, k);
    }
  }
  for (unsigned int i : looseEdges) testLoose(i);
  if (best == noIndex) return false;
  id = edgeIds.empty() ? best : edgeIds[best];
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
