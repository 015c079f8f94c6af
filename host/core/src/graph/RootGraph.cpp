#include "RootGraph.h"

#include <algorithm>
#include "GraphIterators.h"
#include "SubGraph.h"

namespace vornis {

namespace {
// Bulk edge insertion counts the new entries of every list first, so that
// each list is sized once; below this share of the node count the plain
// one-by-one insertion is cheaper.
constexpr std::size_t BULK_MIN = 64;
constexpr std::size_t BULK_RATIO = 8;
}  // namespace

RootGraph::RootGraph() : GraphBase(this, nullptr, "") {}

RootGraph::~RootGraph() = default;

node RootGraph::addNode() {
  node n(nodeIdBound());
  inLists.emplace_back();
  outLists.emplace_back();
  nodeAlive.push_back(1);
  ++liveNodes;
  sendGraphEvent(GraphEvent::ADD_NODE, n);
  return n;
}

void RootGraph::addNodes(unsigned int count, std::vector<node>* added) {
  unsigned int first = nodeIdBound();
  inLists.resize(std::size_t(first) + count);
  outLists.resize(std::size_t(first) + count);
  nodeAlive.resize(std::size_t(first) + count, 1);
  liveNodes += count;
  if (added) {
    added->clear();
    added->reserve(count);
    for (unsigned int i = 0; i < count; ++i) added->push_back(node(first + i));
  }
  if (hasListeners())
    for (unsigned int i = 0; i < count; ++i) sendGraphEvent(GraphEvent::ADD_NODE, node(first + i));
}

edge RootGraph::appendEdge(unsigned int src, unsigned int tgt) {
  edge e(static_cast<unsigned int>(edgeEnds.size()));
  edgeEnds.push_back(Ends{src, tgt});
  pool.push(outLists[src], AdjEntry{e.id, tgt});
  pool.push(inLists[tgt], AdjEntry{e.id, src});
  ++liveEdges;
  return e;
}

edge RootGraph::addEdge(node src, node tgt) {
  if (!alive(src.id) || !alive(tgt.id)) return edge();
  edge e = appendEdge(src.id, tgt.id);
  sendGraphEvent(GraphEvent::ADD_EDGE, e);
  return e;
}

void RootGraph::addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* added) {
  if (added) {
    added->clear();
    added->reserve(ends.size());
  }
  if (ends.size() >= BULK_MIN && ends.size() * BULK_RATIO >= nodeIdBound()) {
    addEdgesInBulk(ends, added);
    return;
  }
  for (const auto& p : ends) {
    edge e = addEdge(p.first, p.second);
    if (added) added->push_back(e);
  }
}

void RootGraph::addEdgesInBulk(const std::vector<std::pair<node, node>>& ends,
                               std::vector<edge>* added) {
  // As a CSR build: count the new out-entries of every source, size each
  // out-list once, then write the entries through a compact cursor per
  // source (the record of a random source is not touched again). In-lists
  // grow by push: in a tree each holds one entry, kept inline.
  constexpr unsigned int INLINE = 0xffffffffu;
  const std::size_t n = nodeIdBound();
  std::vector<unsigned int> cursor(n, 0);
  // The sources are in random order: prefetching a few pairs ahead hides
  // most of the memory latency of these scattered counts and writes.
  constexpr std::size_t AHEAD = 16;
  const std::size_t count = ends.size();
  bool allValid = true;
  for (std::size_t k = 0; k < count; ++k) {
    if (k + AHEAD < count) {
      unsigned int ahead = ends[k + AHEAD].first.id;
      if (ahead < n) __builtin_prefetch(&cursor[ahead], 1);
    }
    unsigned int src = ends[k].first.id, tgt = ends[k].second.id;
    if (!alive(src) || !alive(tgt)) {
      allValid = false;
      continue;
    }
    ++cursor[src];
  }
  pool.reserveMany(outLists, cursor);
  for (std::size_t i = 0; i < n; ++i) {
    if (!cursor[i]) continue;
    AdjacencyList& l = outLists[i];
    unsigned int total = l.count() + cursor[i];
    if (total == 1) {
      cursor[i] = INLINE;
      l.meta = 1;
    } else {
      cursor[i] = l.slot.edge + l.count();
      l.meta = total | AdjacencyList::POOLED;
    }
  }
  edgeEnds.reserve(edgeEnds.size() + ends.size());
  bool notify = hasListeners();
  for (std::size_t k = 0; k < count; ++k) {
    if (k + AHEAD < count) {
      unsigned int ahead = ends[k + AHEAD].first.id;
      if (ahead < n) __builtin_prefetch(&cursor[ahead], 1);
    }
    if (k + AHEAD / 2 < count) {
      unsigned int ahead = ends[k + AHEAD / 2].first.id;
      if (ahead < n) {
        unsigned int c = cursor[ahead];
        if (c == INLINE)
          __builtin_prefetch(&outLists[ahead], 1);
        else if (c < pool.size())
          __builtin_prefetch(pool.entries() + c, 1);
      }
    }
    unsigned int src = ends[k].first.id, tgt = ends[k].second.id;
    if (!allValid && (!alive(src) || !alive(tgt))) {
      if (added) added->push_back(edge());
      continue;
    }
    edge e(static_cast<unsigned int>(edgeEnds.size()));
    edgeEnds.push_back(Ends{src, tgt});
    unsigned int& c = cursor[src];
    if (c == INLINE)
      outLists[src].slot = AdjEntry{e.id, tgt};
    else
      pool.entries()[c++] = AdjEntry{e.id, tgt};  // re-read: an in-list push may grow the pool
    pool.push(inLists[tgt], AdjEntry{e.id, src});
    ++liveEdges;
    if (notify) sendGraphEvent(GraphEvent::ADD_EDGE, e);
    if (added) added->push_back(e);
  }
}

std::vector<GraphBase*> RootGraph::graphTree() {
  std::vector<GraphBase*> all{this};
  for (SubGraph* g : descendants()) all.push_back(g);
  return all;
}

void RootGraph::removeFromList(AdjacencyList& l, unsigned int edgeId) {
  const AdjEntry* entries = pool.data(l);
  for (unsigned int i = 0; i < l.count(); ++i)
    if (entries[i].edge == edgeId) {
      pool.erase(l, i);
      return;
    }
}

void RootGraph::delEdge(edge e) {
  removeEdge(e, NONE);
}

void RootGraph::removeEdge(edge e, unsigned int dying) {
  if (!edgeAlive(e.id)) return;
  std::vector<GraphBase*> tree = graphTree();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    if (*it == this) continue;
    static_cast<SubGraph*>(*it)->eraseEdge(e);
  }
  sendGraphEvent(GraphEvent::DEL_EDGE, e);
  for (GraphBase* g : tree) g->resetLocalValues(e);
  Ends ends = edgeEnds[e.id];
  // The lists of a dying node are dropped whole afterwards.
  if (ends.source != dying) removeFromList(outLists[ends.source], e.id);
  if (ends.target != dying) removeFromList(inLists[ends.target], e.id);
  edgeEnds[e.id] = Ends{NONE, NONE};
  --liveEdges;
}

void RootGraph::delNode(node n) {
  if (!alive(n.id)) return;
  std::vector<edge> incident;
  for (const AdjacencyList* l : {&inLists[n.id], &outLists[n.id]}) {
    const AdjEntry* entries = pool.data(*l);
    for (unsigned int i = 0; i < l->count(); ++i) incident.push_back(edge(entries[i].edge));
  }
  for (edge e : incident) removeEdge(e, n.id);
  pool.clear(inLists[n.id]);
  pool.clear(outLists[n.id]);
  std::vector<GraphBase*> tree = graphTree();
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    if (*it == this) continue;
    static_cast<SubGraph*>(*it)->eraseNode(n);
  }
  sendGraphEvent(GraphEvent::DEL_NODE, n);
  for (GraphBase* g : tree) g->resetLocalValues(n);
  nodeAlive[n.id] = 0;
  --liveNodes;
}

void RootGraph::reserveNodes(unsigned int count) {
  inLists.reserve(count);
  outLists.reserve(count);
  nodeAlive.reserve(count);
}

void RootGraph::reserveEdges(unsigned int count) {
  edgeEnds.reserve(count);
}

node RootGraph::source(edge e) const {
  return edgeAlive(e.id) ? node(edgeEnds[e.id].source) : node();
}

node RootGraph::target(edge e) const {
  return edgeAlive(e.id) ? node(edgeEnds[e.id].target) : node();
}

std::pair<node, node> RootGraph::ends(edge e) const {
  if (!edgeAlive(e.id)) return {node(), node()};
  return {node(edgeEnds[e.id].source), node(edgeEnds[e.id].target)};
}

node RootGraph::opposite(edge e, node n) const {
  if (!edgeAlive(e.id)) return node();
  const Ends& x = edgeEnds[e.id];
  if (n.id == x.source) return node(x.target);
  if (n.id == x.target) return node(x.source);
  return node();
}

Iterator<node>* RootGraph::getNodes() const {
  return new RootElementIterator<node>(this);
}
Iterator<edge>* RootGraph::getEdges() const {
  return new RootElementIterator<edge>(this);
}

Iterator<node>* RootGraph::getInNodes(node n) const {
  return new AdjacencyIterator<node>(this, n, AdjacencyIterator<node>::IN);
}
Iterator<node>* RootGraph::getOutNodes(node n) const {
  return new AdjacencyIterator<node>(this, n, AdjacencyIterator<node>::OUT);
}
Iterator<node>* RootGraph::getInOutNodes(node n) const {
  return new AdjacencyIterator<node>(this, n, AdjacencyIterator<node>::IN_OUT);
}
Iterator<edge>* RootGraph::getInEdges(node n) const {
  return new AdjacencyIterator<edge>(this, n, AdjacencyIterator<edge>::IN);
}
Iterator<edge>* RootGraph::getOutEdges(node n) const {
  return new AdjacencyIterator<edge>(this, n, AdjacencyIterator<edge>::OUT);
}
Iterator<edge>* RootGraph::getInOutEdges(node n) const {
  return new AdjacencyIterator<edge>(this, n, AdjacencyIterator<edge>::IN_OUT);
}

edge RootGraph::existEdge(node a, node b, bool directed) const {
  if (!alive(a.id) || !alive(b.id)) return edge();
  if (!directed) {
    const AdjacencyList& in = inLists[a.id];
    const AdjEntry* entries = pool.data(in);
    for (unsigned int i = 0; i < in.count(); ++i)
      if (entries[i].node == b.id) return edge(entries[i].edge);
  }
  const AdjacencyList& out = outLists[a.id];
  const AdjEntry* entries = pool.data(out);
  for (unsigned int i = 0; i < out.count(); ++i)
    if (entries[i].node == b.id) return edge(entries[i].edge);
  return edge();
}

}  // namespace vornis
