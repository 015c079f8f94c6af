#include "LevelIndexBuilder.h"

#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphInputData.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <algorithm>
#include <cstdint>
#include <future>
#include <tuple>
#include <unordered_map>

#include "DefaultColours.h"
#include "ElementReading.h"
#include "LevelIndex.h"
#include "LevelOrder.h"
#include "SubtreeWeights.h"

namespace vornis {

namespace {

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

// One half size while every node has the first one's; rotations only where
// some node is turned.
template <typename SizeReader, typename RotationReader>
void readExtents(const std::vector<unsigned int>& ids, const SizeReader& size,
                 const RotationReader& rotation, NodeArrays& nodes) {
  const unsigned int count = nodes.count;
  auto half = [](const Size& s) {
    return std::make_pair(std::fabs(s.getW()) / 2.f, std::fabs(s.getH()) / 2.f);
  };
  std::tie(nodes.uniformHalf[0], nodes.uniformHalf[1]) = half(size(ids[0]));
  const auto uniform = std::make_pair(nodes.uniformHalf[0], nodes.uniformHalf[1]);
  if (!size.isConstant()) {
    unsigned int slot = 1;
    while (slot < count && half(size(ids[slot])) == uniform) ++slot;
    if (slot < count) {
      nodes.half.resize(2 * std::size_t(count));
      for (unsigned int i = 0; i < count; ++i)
        std::tie(nodes.half[2 * std::size_t(i)], nodes.half[2 * std::size_t(i) + 1]) =
            half(size(ids[i]));
    }
  }
  if (!rotation.isConstant() || rotation.value() != 0.0) {
    unsigned int slot = 0;
    while (slot < count && rotation(ids[slot]) == 0.0) ++slot;
    if (slot < count) {
      nodes.rotation.resize(count);
      for (unsigned int i = 0; i < count; ++i) nodes.rotation[i] = float(rotation(ids[i]));
    }
  }
  if (nodes.half.empty()) {
    nodes.maxExtent = 2.f * std::max(nodes.uniformHalf[0], nodes.uniformHalf[1]);
    nodes.maxThickness = 2.f * std::min(nodes.uniformHalf[0], nodes.uniformHalf[1]);
  } else {
    for (float h : nodes.half) nodes.maxExtent = std::max(nodes.maxExtent, 2.f * h);
    for (std::size_t i = 0; i + 1 < nodes.half.size(); i += 2)
      nodes.maxThickness =
          std::max(nodes.maxThickness, 2.f * std::min(nodes.half[i], nodes.half[i + 1]));
  }
}

void readNodeColors(const std::vector<unsigned int>& ids, const GlGraphInputData& data,
                    NodeArrays& nodes) {
  const auto fill = nodeReader(data.getElementColor(), DEFAULT_FILL);
  const auto border = nodeReader(data.getElementBorderColor(), DEFAULT_BORDER);
  for (auto [colors, reader] : {std::pair(&nodes.fill, &fill), std::pair(&nodes.border, &border)}) {
    if (reader->isConstant()) {
      colors->append(reader->value(), nodes.count);
    } else {
      for (unsigned int id : ids) colors->append((*reader)(id));
    }
  }
}

// The box (from the centres' extent low to high where the nodes are alike)
// and the usual border and fill colours.
void measureNodes(const Coord& low, const Coord& high, LevelIndex& index) {
  NodeArrays& nodes = index.nodes;
  nodes.usualBorder = usualColor(nodes.border);
  nodes.usualFill = usualColor(nodes.fill);
  if (nodes.half.empty() && nodes.rotation.empty()) {
    // One box size, none turned: the centres' extent, widened by it.
    const Coord half(nodes.uniformHalf[0], nodes.uniformHalf[1], 0.f);
    index.box.expand(low - half);
    index.box.expand(high + half);
    return;
  }
  for (unsigned int i = 0; i < nodes.count; ++i) {
    Coord q[4];
    nodes.corners(i, nodes.centre[i], 0.f, 0.f, q);
    for (const Coord& p : q) index.box.expand(p);
  }
}

// The nodes drawn, in slot order: those with a finite position, size and
// rotation. A root graph holds what it enumerates; a sub-graph or decorator
// may still list an element that it or its root has lost.
void readNodes(const GlGraphInputData& data, LevelIndex& index) {
  const Graph* graph = data.getGraph();
  const Graph* root = graph->getRoot();
  if (!root) return;
  const auto position = nodeReader(data.getElementLayout(), Coord());
  const auto size = nodeReader(data.getElementSize(), Size(1.f, 1.f, 1.f));
  const auto rotation = nodeReader(data.getElementRotation(), 0.0);
  if (!finite(size.value()) || !std::isfinite(rotation.value())) return;
  std::vector<node> listed;
  const std::vector<node>* list = graph->nodeList();
  if (!list) {
    listed.reserve(graph->numberOfNodes());
    forEach(graph->getNodes(), [&listed](node n) { listed.push_back(n); });
    list = &listed;
  }
  NodeArrays& nodes = index.nodes;
  std::vector<unsigned int> ids(list->size());
  nodes.centre.resize(list->size());
  const DrawnNodes drawn =
      readAllDrawnNodes(*list, graph, root, position, size, rotation, ids, nodes.centre);
  std::vector<node>().swap(listed);
  ids.resize(drawn.count);
  nodes.centre.resize(drawn.count);
  nodes.count = unsigned(drawn.count);
  if (nodes.count == 0) return;
  nodes.flatZ = nodes.centre[0].z;
  nodes.flat = drawn.low.z == drawn.high.z;
  readExtents(ids, size, rotation, nodes);
  readNodeColors(ids, data, nodes);
  nodes.ids.assign(std::move(ids));
  measureNodes(drawn.low, drawn.high, index);
}

// Many straight edges of one colour that a root graph lists: read in parts
// side by side, each writing to its own places; the later ones close up
// after a part that dropped edges.
void readStraightEdgesInParts(const std::vector<edge>& list, const Graph& graph,
                              LevelIndex& index) {
  EdgeArrays& edges = index.edges;
  const std::size_t total = list.size();
  std::vector<unsigned int> ids(total);
  edges.ends.resize(2 * total);
  auto slot = [&index](unsigned int id) { return index.nodes.ids.placeOf(id); };
  auto read = [&](std::size_t first, std::size_t count) {
    return readDrawnEdges(list.data() + first, count, graph, slot, edges.ends.data() + 2 * first,
                          ids.data() + first);
  };
  std::size_t kept = 0;
  auto join = [&](std::size_t first, std::size_t count) {
    if (kept != first) {
      std::copy_n(ids.begin() + first, count, ids.begin() + kept);
      std::copy_n(edges.ends.begin() + 2 * first, 2 * count, edges.ends.begin() + 2 * kept);
    }
    kept += count;
  };
  inParts(total, SIDE_BY_SIDE_PARTS, read, join);
  edges.count = unsigned(kept);
  edges.ends.resize(2 * kept);
  ids.resize(kept);
  edges.ids.assign(std::move(ids));
}

// The edges between drawn nodes, a block at a time from the graph's list or
// its iterator, their ends with them; bends where there are.
void readEdges(const GlGraphInputData& data, LevelIndex& index) {
  const Graph* graph = data.getGraph();
  const Graph* root = graph->getRoot();
  if (!root) return;
  EdgeArrays& edges = index.edges;
  const auto bends = edgeReader(data.getElementLayout(), std::vector<Coord>());
  const auto color = edgeReader(data.getElementColor(), DEFAULT_EDGE);
  const bool checkMembership = graph != root;
  const bool mayBend = !bends.isConstant() || !bends.value().empty();
  const std::vector<edge>* list = graph->edgeList();
  if (list && !checkMembership && !mayBend && color.isConstant() &&
      list->size() >= SIDE_BY_SIDE_NODES) {
    readStraightEdgesInParts(*list, *graph, index);
    edges.colour.append(color.value(), edges.count);
    return;
  }
  const std::size_t expected = graph->numberOfEdges();
  edges.ends.reserve(2 * expected);
  std::vector<unsigned int> ids;
  ids.reserve(expected);
  constexpr std::size_t BLOCK = 1024;
  Iterator<edge>* it = list ? nullptr : graph->getEdges();
  std::size_t next = 0;  // in list
  auto more = [&] { return list ? next < list->size() : it->hasNext(); };
  std::vector<edge> block;
  block.reserve(BLOCK);
  std::vector<std::pair<node, node>> ends(BLOCK);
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
      const unsigned int from = index.nodes.ids.placeOf(ends[i].first.id);
      const unsigned int to = index.nodes.ids.placeOf(ends[i].second.id);
      if (from == node::INVALID_ID || to == node::INVALID_ID) continue;
      const unsigned int place = edges.count++;
      if (mayBend) {
        for (const Coord& bend : bends(e.id)) {
          if (!finite(bend)) continue;
          if (!anyBend) {
            edges.bendFirst.assign(place + 1, 0u);
            anyBend = true;
          }
          edges.bendPoints.push_back(bend);
          index.box.expand(bend);
        }
      }
      if (anyBend) edges.bendFirst.push_back(unsigned(edges.bendPoints.size()));
      ids.push_back(e.id);
      edges.ends.push_back(from);
      edges.ends.push_back(to);
      if (!color.isConstant()) edges.colour.append(color(e.id));
    }
  }
  delete it;
  if (color.isConstant()) edges.colour.append(color.value(), edges.count);
  edges.ids.assign(std::move(ids));
}

}  // namespace

void LevelIndexBuilder::build(const GlGraphInputData& data, LevelIndex& index) {
  index.clear();
  if (!data.getGraph()) return;
  readNodes(data, index);
  // The rows read the nodes alone, the parents the nodes and edges alone,
  // the bands the nodes and edges: a large graph builds them side by side.
  const bool sideBySide = index.nodes.count >= SIDE_BY_SIDE_NODES;
  std::future<void> rows;
  if (sideBySide)
    rows = std::async(std::launch::async, [&index] { buildRows(index); });
  else
    buildRows(index);
  readEdges(data, index);
  std::future<SubtreeWeights::Parents> parents;
  if (sideBySide)
    parents =
        std::async(std::launch::async, [&index] { return SubtreeWeights::findParents(index); });
  buildBands(index);
  if (sideBySide) rows.get();
  SubtreeWeights::weigh(index, sideBySide ? parents.get() : SubtreeWeights::findParents(index));
  // A flat drawing takes its centres from the rows (x by place, y by row)
  // and its straight edges from the bands.
  if (index.nodes.flat && index.edges.loose.empty()) {
    std::vector<unsigned int>().swap(index.edges.ends);
    std::vector<Coord>().swap(index.nodes.centre);
  }
}

}  // namespace vornis
