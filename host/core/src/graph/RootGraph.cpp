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
// Up to this many nodes, the cursors of a bulk build stay in a core's cache.
constexpr std::size_t CACHED_NODES = 1 << 18;
}  // namespace

RootGraph::RootGraph() : GraphBase(this, nullptr, "") {}

RootGraph::~RootGraph() = default;

node RootGraph::addNode() {
  node n(nodeIdBound());
  inLists.emplace_back();
  outLists.emplace_back();
  if (!nodeDead.empty()) nodeDead.push_back(0);
  ++liveNodes;
  sendGraphEvent(GraphEvent::ADD_NODE, n);
  return n;
}

void RootGraph::addNodes(unsigned int count, std::vector<node>* added) {
  unsigned int first = nodeIdBound();
  inLists.resize(std::size_t(first) + count);
  outLists.resize(std::size_t(first) + count);
  if (!nodeDead.empty()) nodeDead.resize(std::size_t(first) + count, 0);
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
  edgeEnds.emplace_back(src, tgt);
  pool.push(outLists[src], AdjEntry{e.id, tgt}, edgeEnds.data());
  pool.push(inLists[tgt], AdjEntry{e.id, src});
  ++liveEdges;
  return e;
}

edge RootGraph::addEdge(node src, node tgt) {
  if (!alive(src.id) || !alive(tgt.id)) return edge();
  if (outCount(src.id) == OutList::COUNT || edgeEnds.size() >= node::INVALID_ID) return edge();
  edge e = appendEdge(src.id, tgt.id);
  sendGraphEvent(GraphEvent::ADD_EDGE, e);
  return e;
}

void RootGraph::addEdges(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* added) {
  if (added) {
    added->clear();
    added->reserve(ends.size());
  }
  if (ends.size() >= BULK_MIN && ends.size() * BULK_RATIO >= nodeIdBound() &&
      edgeEnds.size() + ends.size() < node::INVALID_ID && addEdgesInBulk(ends, added))
    return;
  for (const auto& p : ends) {
    edge e = addEdge(p.first, p.second);
    if (added) added->push_back(e);
  }
}

// As a CSR build: count the new out-entries of every source, size each
// out-list once, then write the entries through a compact cursor per source
// (the record of a random source is not touched again). A source whose new
// edges come as one run (a tree read parent by parent, or child by child,
// gives only such runs) needs no entries at all: its list is the run's range
// of edge ids. In-lists grow by push: in a tree each holds one entry, kept
// inline. The sources are in random order: each pass prefetches a few pairs
// ahead, which hides most of the memory latency of the scattered records.
bool RootGraph::addEdgesInBulk(const std::vector<std::pair<node, node>>& ends,
                               std::vector<edge>* added) {
  const std::size_t n = nodeIdBound();
  std::vector<unsigned int> cursorTable(n, 0);
  BulkAddition bulk{ends.data(), ends.size(), n, cursorTable.data(), n > CACHED_NODES};
  countNewOutEntries(bulk);
  if (!newOutEntriesFit(bulk)) return false;  // one by one, which refuses the excess
  bulk.base = static_cast<unsigned int>(edgeEnds.size());
  takeRunsAsRanges(bulk);
  if (bulk.pooledSources) carveOutLists(bulk);
  writeNewEdges(bulk, added);
  return true;
}

// Step 1: per source, its number of new edges (in its cursor); and how many
// pairs join two live nodes.
void RootGraph::countNewOutEntries(BulkAddition& bulk) const {
  const std::pair<node, node>* pairs = bulk.pairs;
  unsigned int* cursor = bulk.cursor;
  const std::size_t count = bulk.count, n = bulk.n;
  const bool prefetch = bulk.prefetch;
  std::size_t valid = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (prefetch && k + BULK_AHEAD < count) {
      unsigned int ahead = pairs[k + BULK_AHEAD].first.id;
      if (ahead < n) __builtin_prefetch(cursor + ahead, 1);
    }
    unsigned int src = pairs[k].first.id, tgt = pairs[k].second.id;
    if (!alive(src) || !alive(tgt)) continue;
    ++cursor[src];
    ++valid;
  }
  bulk.valid = valid;
  bulk.allValid = valid == count;
}

// Step 2: whether every out-list can take its new entries.
bool RootGraph::newOutEntriesFit(const BulkAddition& bulk) const {
  for (std::size_t i = 0; i < bulk.n; ++i)
    if (bulk.cursor[i] && std::size_t(outLists[i].count()) + bulk.cursor[i] > OutList::COUNT)
      return false;
  return true;
}

// Step 3: a source without out-edges yet whose new edges are all in one run
// gets the run's range of ids as its list (its cursor becomes RANGE_CURSOR:
// nothing to write); the other sources are counted.
void RootGraph::takeRunsAsRanges(BulkAddition& bulk) {
  const std::pair<node, node>* pairs = bulk.pairs;
  unsigned int* cursor = bulk.cursor;
  const std::size_t count = bulk.count, n = bulk.n;
  const bool prefetch = bulk.prefetch, allValid = bulk.allValid;
  const unsigned int base = bulk.base;
  OutList* out = outLists.data();
  std::size_t pooledSources = 0;
  for (std::size_t k = 0; k < count;) {
    if (prefetch && allValid && k + BULK_AHEAD < count) {
      unsigned int ahead = pairs[k + BULK_AHEAD].first.id;
      __builtin_prefetch(cursor + ahead);
      __builtin_prefetch(out + ahead, 1);
    }
    unsigned int src = pairs[k].first.id;
    std::size_t end = k + 1;
    while (end < count && pairs[end].first.id == src) ++end;
    if (allValid && end - k == cursor[src] && out[src].count() == 0) {
      if (end - k == 1) {
        out[src].setSingle(AdjEntry{base + static_cast<unsigned int>(k), pairs[k].second.id});
      } else {
        out[src].first = base + static_cast<unsigned int>(k);
        out[src].meta = static_cast<unsigned int>(end - k) | OutList::RANGE;
      }
      cursor[src] = RANGE_CURSOR;
    } else if (src < n && cursor[src] != RANGE_CURSOR) {
      ++pooledSources;  // counts a source once per run: enough to tell none from some
    }
    k = end;
  }
  bulk.pooledSources = pooledSources;
}

// Step 4: one pool block for all the other sources' lists, each moved into
// its exact share; a source's cursor becomes where its new entries go.
void RootGraph::carveOutLists(BulkAddition& bulk) {
  unsigned int* cursor = bulk.cursor;
  OutList* out = outLists.data();
  std::size_t grow = 0;
  for (std::size_t i = 0; i < bulk.n; ++i)
    if (cursor[i] && cursor[i] != RANGE_CURSOR) grow += out[i].count() + cursor[i];
  unsigned int next = pool.carve(grow);
  for (std::size_t i = 0; i < bulk.n; ++i) {
    if (!cursor[i] || cursor[i] == RANGE_CURSOR) continue;
    unsigned int total = out[i].count() + cursor[i];
    cursor[i] = pool.setExact(out[i], next, total, edgeEnds.data());
    next += total;
  }
}

// Step 5: the edges in pair order: their ends, their out-entries through
// the cursors, their in-entries by push, and an event per edge when someone
// listens. Works on local pointers: stores into the records could otherwise
// alias the vectors' own fields, reloaded at every step.
void RootGraph::writeNewEdges(const BulkAddition& bulk, std::vector<edge>* added) {
  // Locals, not the record's fields: the loop calls the pool, after which
  // fields reached through a reference would be read again.
  const std::pair<node, node>* pairs = bulk.pairs;
  unsigned int* cursor = bulk.cursor;
  const std::size_t count = bulk.count, n = bulk.n;
  const bool prefetch = bulk.prefetch, allValid = bulk.allValid;
  const bool pooledSources = bulk.pooledSources != 0;
  edgeEnds.resize(bulk.base + bulk.valid);
  EdgeEnds* endsOut = edgeEnds.data();
  unsigned int nextEdge = bulk.base;
  InList* in = inLists.data();
  const bool notify = hasListeners();
  for (std::size_t k = 0; k < count; ++k) {
    if (prefetch && k + BULK_AHEAD < count) {
      unsigned int ahead = pairs[k + BULK_AHEAD].first.id;
      if (pooledSources && ahead < n) __builtin_prefetch(cursor + ahead, 1);
      unsigned int target = pairs[k + BULK_AHEAD].second.id;
      if (target < n) __builtin_prefetch(in + target, 1);
    }
    if (pooledSources && prefetch && k + BULK_AHEAD / 2 < count) {
      unsigned int ahead = pairs[k + BULK_AHEAD / 2].first.id;
      if (ahead < n) {
        unsigned int c = cursor[ahead];
        if (c != RANGE_CURSOR && c < pool.size()) __builtin_prefetch(pool.entries() + c, 1);
      }
    }
    unsigned int src = pairs[k].first.id, tgt = pairs[k].second.id;
    if (!allValid && (!alive(src) || !alive(tgt))) {
      if (added) added->push_back(edge());
      continue;
    }
    edge e(nextEdge++);
    endsOut[e.id] = EdgeEnds(src, tgt);
    unsigned int& c = cursor[src];
    if (c != RANGE_CURSOR)
      pool.entries()[c++] = AdjEntry{e.id, tgt};  // re-read: an in-list push may grow the pool
    pool.push(in[tgt], AdjEntry{e.id, src});
    if (notify) {
      ++liveEdges;  // listeners see the graph as it grows
      sendGraphEvent(GraphEvent::ADD_EDGE, e);
    }
    if (added) added->push_back(e);
  }
  if (!notify) liveEdges += static_cast<unsigned int>(bulk.valid);
}

bool RootGraph::addTreeFromParents(const std::vector<unsigned int>& parents,
                                   std::vector<node>* added) {
  // The build of CSR arrays, into the graph's own records and with no
  // array of its own: the out-lists count the children of every parent,
  // a prefix sum gives each new node its out-range of edge ids (edges
  // numbered by parent) and leaves its first field at the range's end, and
  // one pass over the table backwards takes the ids from the ends down,
  // writing each edge and the child's inline in-entry (and an only child's
  // inline out-entry). The loops work on local pointers: stores into the
  // records could otherwise alias the vectors' own fields, which would then
  // be reloaded at every step.
  const std::size_t count = parents.size();
  const std::size_t first = nodeIdBound();
  if (first + count >= node::INVALID_ID) return false;
  const unsigned int* parent = parents.data();
  std::size_t edges = 0;
  for (std::size_t i = 0; i < count; ++i) {
    unsigned int p = parent[i];
    if (p == node::INVALID_ID) continue;
    if (p >= count) return false;
    ++edges;
  }
  const std::size_t base = edgeEnds.size();
  if (base + edges >= node::INVALID_ID) return false;

  outLists.resize(first + count);
  OutList* out = outLists.data() + first;
  // Parents in random order: prefetching a few entries ahead hides most of
  // the latency of these scattered counts and writes. While the records
  // fit in a core's cache the prefetches only cost.
  constexpr std::size_t AHEAD = 16;
  const bool prefetch = count > CACHED_NODES;
  for (std::size_t i = 0; i < count; ++i) {
    if (prefetch && i + AHEAD < count && parent[i + AHEAD] != node::INVALID_ID)
      __builtin_prefetch(out + parent[i + AHEAD], 1);
    if (parent[i] != node::INVALID_ID) ++out[parent[i]].meta;  // RANGE is 0: meta is the count
  }
  unsigned int next = static_cast<unsigned int>(base);
  bool tooLong = false;
  for (std::size_t i = 0; i < count; ++i) {
    tooLong |= out[i].meta > OutList::COUNT;
    next += out[i].meta;
    out[i].first = next;
  }
  if (tooLong) {
    // A parent with more children than a node's list holds: refused whole,
    // as a table too large for the ids is, never built with edges missing.
    outLists.resize(first);
    return false;
  }
  if (!nodeDead.empty()) nodeDead.resize(first + count, 0);
  liveNodes += static_cast<unsigned int>(count);
  edgeEnds.resize(base + edges);
  EdgeEnds* ends = edgeEnds.data();
  inLists.resize(first + count);
  InList* in = inLists.data() + first;
  for (std::size_t i = count; i-- > 0;) {
    if (prefetch && i >= AHEAD) {
      if (parent[i - AHEAD] != node::INVALID_ID) __builtin_prefetch(out + parent[i - AHEAD], 1);
      unsigned int soon = parent[i - AHEAD / 2];
      if (soon != node::INVALID_ID) __builtin_prefetch(ends + out[soon].first - 1, 1);
    }
    unsigned int p = parent[i];
    if (p == node::INVALID_ID) continue;
    OutList& l = out[p];
    unsigned int e = --l.first;
    unsigned int src = static_cast<unsigned int>(first + p),
                 tgt = static_cast<unsigned int>(first + i);
    // An only child goes inline (without a branch: a quarter of the nodes
    // of a random tree, in no predictable order).
    l.meta = l.meta == 1 && tgt < OutList::SINGLE ? tgt | OutList::SINGLE : l.meta;
    ends[e] = EdgeEnds(src, tgt);
    in[i].edge = e;
    in[i].node = src;
  }
  liveEdges += static_cast<unsigned int>(edges);
  if (added) {
    added->clear();
    added->reserve(count);
    for (std::size_t i = 0; i < count; ++i) added->push_back(node(first + i));
  }
  if (hasListeners()) {
    for (std::size_t i = 0; i < count; ++i) sendGraphEvent(GraphEvent::ADD_NODE, node(first + i));
    for (std::size_t e = base; e < base + edges; ++e)
      sendGraphEvent(GraphEvent::ADD_EDGE, edge(static_cast<unsigned int>(e)));
  }
  return true;
}

std::vector<GraphBase*> RootGraph::graphTree() {
  std::vector<GraphBase*> all{this};
  for (SubGraph* g : descendants()) all.push_back(g);
  return all;
}

void RootGraph::delEdge(edge e) {
  removeEdge(e, node::INVALID_ID);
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
  if (ends.source != dying) pool.erase(outLists[ends.source], e.id, edgeEnds.data());
  if (ends.target != dying) pool.erase(inLists[ends.target], e.id);
  edgeEnds[e.id] = Ends(node::INVALID_ID, node::INVALID_ID);
  --liveEdges;
}

void RootGraph::delNode(node n) {
  if (!alive(n.id)) return;
  std::vector<edge> incident;
  auto collect = [&](unsigned int e, unsigned int) { incident.push_back(edge(e)); };
  forIn(n.id, collect);
  forOut(n.id, collect);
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
  if (nodeDead.empty()) nodeDead.resize(nodeIdBound(), 0);
  nodeDead[n.id] = 1;
  --liveNodes;
}

void RootGraph::reserveNodes(unsigned int count) {
  inLists.reserve(count);
  outLists.reserve(count);
  if (!nodeDead.empty()) nodeDead.reserve(count);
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

void RootGraph::endsOf(const edge* edges, std::size_t count, std::pair<node, node>* out) const {
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned int id = edges[i].id;
    out[i] = edgeAlive(id) ? std::pair(node(edgeEnds[id].source), node(edgeEnds[id].target))
                           : std::pair(node(), node());
  }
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
  if (!directed)
    for (unsigned int k = 0, n = inCount(a.id); k < n; ++k) {
      AdjEntry x = inEntry(a.id, k);
      if (x.node == b.id) return edge(x.edge);
    }
  for (unsigned int k = 0, n = outCount(a.id); k < n; ++k) {
    AdjEntry x = outEntry(a.id, k);
    if (x.node == b.id) return edge(x.edge);
  }
  return edge();
}

}  // namespace vornis
