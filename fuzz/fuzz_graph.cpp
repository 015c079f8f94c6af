// libFuzzer target: graph operations read from the input bytes, on a root
// graph, one sub-graph, a pass-through decorator, an integer property and
// the navigator's neighbourhood view, each checked after every step against
// a plain model (lists of live elements in order). A breach aborts, which
// libFuzzer reports as a crash.
#include <vornis/Event.h>
#include <vornis/Graph.h>
#include <vornis/GraphDecorator.h>
#include <vornis/GraphEvent.h>
#include <vornis/IntegerProperty.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "NodeNeighborhoodView.h"

namespace vornis {
namespace {

#define FUZZ_CHECK(condition)       \
  do {                              \
    if (!(condition)) std::abort(); \
  } while (0)

constexpr unsigned int MAX_NODES = 200;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  bool done() const { return at >= size; }
  unsigned int next() { return at < size ? data[at++] : 0; }

 private:
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

struct ModelEdge {
  edge e;
  node source, target;
};

// The plain model: live elements in creation order, which is the root's id
// order; a sub-graph keeps its own insertion order.
struct Model {
  std::vector<node> nodes;
  std::vector<ModelEdge> edges;
  std::vector<node> subNodes;
  std::vector<edge> subEdges;
  std::map<unsigned int, int> values;
  int defaultValue = 0;
  unsigned int nodeEvents = 0, edgeEvents = 0;

  bool hasNode(node n) const { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); }
  bool inSub(node n) const {
    return std::find(subNodes.begin(), subNodes.end(), n) != subNodes.end();
  }
  bool inSub(edge e) const {
    return std::find(subEdges.begin(), subEdges.end(), e) != subEdges.end();
  }
  const ModelEdge* find(edge e) const {
    for (const ModelEdge& m : edges)
      if (m.e == e) return &m;
    return nullptr;
  }
};

// Counts the structural events the root sends.
class EventCounter : public Observable {
 public:
  void treatEvent(const Event& event) override {
    const auto* g = dynamic_cast<const GraphEvent*>(&event);
    if (!g) return;
    switch (g->getType()) {
      case GraphEvent::ADD_NODE:
      case GraphEvent::DEL_NODE:
        ++nodeEvents;
        break;
      case GraphEvent::ADD_EDGE:
      case GraphEvent::DEL_EDGE:
        ++edgeEvents;
        break;
      default:
        break;
    }
  }
  unsigned int nodeEvents = 0, edgeEvents = 0;
};

template <typename T>
std::vector<T> collect(Iterator<T>* it) {
  std::vector<T> out;
  forEach(it, [&](T x) { out.push_back(x); });
  return out;
}

// What graph must answer when it holds exactly nodes and edges (the model's
// lists, in the graph's order), with adjacency in the root's edge order.
void checkGraph(const Graph* graph, const std::vector<node>& nodes, const std::vector<edge>& edges,
                const Model& model) {
  FUZZ_CHECK(graph->numberOfNodes() == nodes.size());
  FUZZ_CHECK(graph->numberOfEdges() == edges.size());
  FUZZ_CHECK(collect(graph->getNodes()) == nodes);
  FUZZ_CHECK(collect(graph->getEdges()) == edges);
  auto member = [&](edge e) { return std::find(edges.begin(), edges.end(), e) != edges.end(); };
  for (const ModelEdge& m : model.edges) {
    const bool in = member(m.e);
    FUZZ_CHECK(graph->isElement(m.e) == in);
    FUZZ_CHECK(graph->source(m.e) == (in ? m.source : node()));
    FUZZ_CHECK(graph->target(m.e) == (in ? m.target : node()));
    FUZZ_CHECK(graph->opposite(m.e, m.source) == (in ? m.target : node()));
  }
  for (node n : model.nodes) {
    const bool in = std::find(nodes.begin(), nodes.end(), n) != nodes.end();
    FUZZ_CHECK(graph->isElement(n) == in);
    std::vector<edge> out, inEdges;
    std::vector<node> outNodes;
    for (const ModelEdge& m : model.edges) {
      if (!in || !member(m.e)) continue;
      if (m.source == n) {
        out.push_back(m.e);
        outNodes.push_back(m.target);
      }
      if (m.target == n) inEdges.push_back(m.e);
    }
    // The root lists edges per node in the order they were added: the
    // model's edge order.
    FUZZ_CHECK(collect(graph->getOutEdges(n)) == out);
    FUZZ_CHECK(collect(graph->getInEdges(n)) == inEdges);
    FUZZ_CHECK(collect(graph->getOutNodes(n)) == outNodes);
    FUZZ_CHECK(graph->outdeg(n) == out.size());
    FUZZ_CHECK(graph->indeg(n) == inEdges.size());
    FUZZ_CHECK(graph->deg(n) == out.size() + inEdges.size());
  }
  // existEdge on the first nodes: the first out-edge of a towards b.
  const std::size_t probe = std::min<std::size_t>(model.nodes.size(), 6);
  for (std::size_t i = 0; i < probe; ++i)
    for (std::size_t j = 0; j < probe; ++j) {
      const node a = model.nodes[i], b = model.nodes[j];
      edge expected;
      for (const ModelEdge& m : model.edges)
        if (m.source == a && m.target == b && member(m.e)) {
          expected = m.e;
          break;
        }
      FUZZ_CHECK(graph->existEdge(a, b, true) == expected);
    }
  const node none;
  FUZZ_CHECK(!graph->isElement(none));
  FUZZ_CHECK(graph->indeg(none) == 0 && graph->outdeg(none) == 0);
  FUZZ_CHECK(collect(graph->getOutEdges(none)).empty());
}

std::vector<edge> edgesOf(const std::vector<ModelEdge>& edges) {
  std::vector<edge> out;
  for (const ModelEdge& m : edges) out.push_back(m.e);
  return out;
}

// The neighbourhood view around centre: the centre, then each child once
// per out-edge; the out-edges of the centre as its edges.
void checkNeighborhood(Graph* root, const Model& model, node centre) {
  NodeNeighborhoodView view(root, centre, NodeNeighborhoodView::OUT_NEIGHBORS, 1, false, "", 0);
  if (!model.hasNode(centre)) {
    // A centre outside the graph (dead, never made, invalid) is listed
    // alone, as any centre is: it has no neighbour to reach.
    FUZZ_CHECK(view.numberOfNodes() == 1 && view.numberOfEdges() == 0);
    FUZZ_CHECK(collect(view.getNodes()) == std::vector<node>{centre});
    return;
  }
  const std::vector<node> listed = collect(view.getNodes());
  FUZZ_CHECK(!listed.empty() && listed.front() == centre);
  FUZZ_CHECK(view.numberOfNodes() == listed.size());
  std::vector<node> expected{centre};
  for (const ModelEdge& m : model.edges)
    if (m.source == centre) expected.push_back(m.target);
  auto distinct = [](std::vector<node> v) {
    std::sort(v.begin(), v.end(), [](node a, node b) { return a.id < b.id; });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
  };
  FUZZ_CHECK(distinct(listed) == distinct(expected));
  for (node n : model.nodes)
    FUZZ_CHECK(view.isElement(n) ==
               (std::find(expected.begin(), expected.end(), n) != expected.end()));
  // One edge per child (a self-loop included): the first from the centre.
  std::vector<node> children;
  for (const ModelEdge& m : model.edges)
    if (m.source == centre) children.push_back(m.target);
  children = distinct(children);
  for (node c : children) FUZZ_CHECK(view.isElement(root->existEdge(centre, c, true)));
  FUZZ_CHECK(view.numberOfEdges() == children.size());
  FUZZ_CHECK(view.numberOfEdges() == collect(view.getEdges()).size());
}

node pick(Bytes& in, const std::vector<node>& nodes) {
  const unsigned int b = in.next();
  // Now and then an id that is not a live node (dead, never made, invalid).
  if (nodes.empty() || b >= 250) return b == 255 ? node() : node(b * 7u + 1000u);
  return nodes[b % nodes.size()];
}

void run(Bytes& in) {
  std::unique_ptr<Graph> root(newGraph());
  EventCounter counter;
  root->addListener(&counter);
  Graph* sub = root->addSubGraph("fuzz");
  auto* values = root->getProperty<IntegerProperty>("values");
  GraphDecorator decorator(root.get());
  Model model;

  auto dropEdge = [&](edge e) {
    auto it = std::find_if(model.edges.begin(), model.edges.end(),
                           [&](const ModelEdge& m) { return m.e == e; });
    if (it == model.edges.end()) return;
    model.edges.erase(it);
    model.subEdges.erase(std::remove(model.subEdges.begin(), model.subEdges.end(), e),
                         model.subEdges.end());
    ++model.edgeEvents;
  };
  auto dropNode = [&](node n) {
    if (!model.hasNode(n)) return;
    std::vector<edge> incident;
    for (const ModelEdge& m : model.edges)
      if (m.source == n || m.target == n) incident.push_back(m.e);
    for (edge e : incident) dropEdge(e);
    model.nodes.erase(std::find(model.nodes.begin(), model.nodes.end(), n));
    model.subNodes.erase(std::remove(model.subNodes.begin(), model.subNodes.end(), n),
                         model.subNodes.end());
    model.values.erase(n.id);
    ++model.nodeEvents;
  };
  auto addedEdge = [&](edge e, node a, node b) {
    const bool valid = model.hasNode(a) && model.hasNode(b);
    FUZZ_CHECK(e.isValid() == valid);
    if (!valid) return;
    model.edges.push_back({e, a, b});
    ++model.edgeEvents;
  };

  while (!in.done()) {
    const unsigned int op = in.next() % 12;
    switch (op) {
      case 0:
        if (model.nodes.size() < MAX_NODES) {
          model.nodes.push_back(root->addNode());
          ++model.nodeEvents;
        }
        break;
      case 1: {
        const unsigned int count = in.next() % 16;
        if (model.nodes.size() + count > MAX_NODES) break;
        std::vector<node> added;
        root->addNodes(count, &added);
        FUZZ_CHECK(added.size() == count);
        for (std::size_t i = 1; i < added.size(); ++i) FUZZ_CHECK(added[i].id == added[0].id + i);
        for (node n : added) model.nodes.push_back(n);
        model.nodeEvents += count;
        break;
      }
      case 2: {
        const node a = pick(in, model.nodes), b = pick(in, model.nodes);
        addedEdge(root->addEdge(a, b), a, b);
        break;
      }
      case 3: {
        const unsigned int count = in.next() % 8;
        std::vector<std::pair<node, node>> ends;
        for (unsigned int i = 0; i < count; ++i) {
          const node a = pick(in, model.nodes);
          ends.emplace_back(a, pick(in, model.nodes));
        }
        std::vector<edge> added;
        root->addEdges(ends, &added);
        FUZZ_CHECK(added.size() == ends.size());
        for (std::size_t i = 0; i < ends.size(); ++i)
          addedEdge(added[i], ends[i].first, ends[i].second);
        break;
      }
      case 4: {
        const node n = pick(in, model.nodes);
        root->delNode(n);
        dropNode(n);
        break;
      }
      case 5: {
        if (model.edges.empty()) break;
        const edge e = model.edges[in.next() % model.edges.size()].e;
        root->delEdge(e);
        dropEdge(e);
        break;
      }
      case 6: {  // a node of the root into the sub-graph
        const node n = pick(in, model.nodes);
        sub->addNode(n);
        if (model.hasNode(n) && !model.inSub(n)) model.subNodes.push_back(n);
        break;
      }
      case 7: {  // an edge of the root, with its ends, into the sub-graph
        if (model.edges.empty()) break;
        const ModelEdge m = model.edges[in.next() % model.edges.size()];
        sub->addEdge(m.e);
        for (node n : {m.source, m.target})
          if (!model.inSub(n)) model.subNodes.push_back(n);
        if (!model.inSub(m.e)) model.subEdges.push_back(m.e);
        break;
      }
      case 8: {  // deletions through the sub-graph stay in it
        const node n = pick(in, model.nodes);
        sub->delNode(n);
        if (!model.inSub(n)) break;
        for (const ModelEdge& m : model.edges)
          if ((m.source == n || m.target == n) && model.inSub(m.e))
            model.subEdges.erase(std::find(model.subEdges.begin(), model.subEdges.end(), m.e));
        model.subNodes.erase(std::find(model.subNodes.begin(), model.subNodes.end(), n));
        break;
      }
      case 9: {
        const node n = pick(in, model.nodes);
        const int value = static_cast<int>(in.next()) - 128;
        values->setNodeValue(n, value);
        if (model.hasNode(n)) model.values[n.id] = value;
        break;
      }
      case 10: {
        const int value = static_cast<int>(in.next()) - 128;
        values->setAllNodeValue(value);
        model.values.clear();
        model.defaultValue = value;
        break;
      }
      case 11:
        checkNeighborhood(root.get(), model, pick(in, model.nodes));
        break;
    }

    checkGraph(root.get(), model.nodes, edgesOf(model.edges), model);
    checkGraph(&decorator, model.nodes, edgesOf(model.edges), model);
    // The sub-graph's own order for its lists, the root's for adjacency.
    std::vector<edge> subEdges = model.subEdges;
    checkGraph(sub, model.subNodes, subEdges, model);
    FUZZ_CHECK(sub->getProperty("values") == values);
    for (node n : model.nodes) {
      auto it = model.values.find(n.id);
      FUZZ_CHECK(values->getNodeValue(n) ==
                 (it == model.values.end() ? model.defaultValue : it->second));
    }
    FUZZ_CHECK(counter.nodeEvents == model.nodeEvents);
    FUZZ_CHECK(counter.edgeEvents == model.edgeEvents);
  }
  root->removeListener(&counter);
}

}  // namespace
}  // namespace vornis

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::Bytes in(data, size);
  vornis::run(in);
  return 0;
}
