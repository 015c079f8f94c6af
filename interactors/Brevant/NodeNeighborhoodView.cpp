#include "NodeNeighborhoodView.h"

#include <vornis/BooleanProperty.h>
#include <vornis/DataSet.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Names.h>
#include <algorithm>
#include <cmath>
#include <unordered_set>

using vornis::edge;
using vornis::node;

namespace {

/// Ascending order of node values for the limit; equal values tie. NaN,
/// which has no place in that order, ties with NaN and comes last.
bool valueBefore(double a, double b) {
  if (std::isnan(a)) return false;
  return std::isnan(b) || a < b;
}

}  // namespace

namespace {

/// Room for extra more elements; the capacity at least doubles, so repeated
/// calls cost no more than plain growth.
template <typename T>
void reserveMore(std::vector<T>& list, std::size_t extra) {
  if (list.size() + extra > list.capacity())
    list.reserve(std::max(list.size() + extra, 2 * list.capacity()));
}

}  // namespace

// --- Index types ----------------------------------------------------------------

inline unsigned int NodeNeighborhoodView::IdTable::get(unsigned int id, unsigned int absent) const {
  if (count == 0) return absent;
  for (std::size_t i = home(id);; i = (i + 1) & mask) {
    if (table[i].key == id) return table[i].value;
    if (table[i].key == vornis::node::INVALID_ID) return absent;
  }
}

unsigned int& NodeNeighborhoodView::IdTable::at(unsigned int id, unsigned int fill) {
  if ((count + 1) * 2 > table.size()) grow();
  std::size_t i = home(id);
  while (table[i].key != id) {
    if (table[i].key == vornis::node::INVALID_ID) {
      table[i] = {id, fill};
      ++count;
      break;
    }
    i = (i + 1) & mask;
  }
  return table[i].value;
}

void NodeNeighborhoodView::IdTable::reserve(std::size_t extra) {
  std::size_t size = table.empty() ? 16 : table.size();
  while ((count + extra) * 2 > size) size *= 2;
  if (size > table.size()) rehash(size);
}

void NodeNeighborhoodView::IdTable::clear() {
  if (count > 0) std::fill(table.begin(), table.end(), Slot{vornis::node::INVALID_ID, 0});
  count = 0;
}

void NodeNeighborhoodView::IdTable::grow() {
  rehash(table.empty() ? 16 : table.size() * 2);
}

void NodeNeighborhoodView::IdTable::rehash(std::size_t size) {
  std::vector<Slot> old(size, Slot{vornis::node::INVALID_ID, 0});
  old.swap(table);
  mask = table.size() - 1;
  bits = 0;
  while ((std::size_t(1) << bits) < table.size()) ++bits;
  for (const Slot& slot : old) {
    if (slot.key == vornis::node::INVALID_ID) continue;
    std::size_t i = home(slot.key);
    while (table[i].key != vornis::node::INVALID_ID) i = (i + 1) & mask;
    table[i] = slot;
  }
}

// find, obtain and the appends below run once per element collected: they
// are inline so that a loop over a star's 200,000 children calls nothing.
template <typename R>
inline unsigned int NodeNeighborhoodView::IdRecords<R>::find(unsigned int id) const {
  if (id < densePositions.size()) {
    const unsigned int pos = densePositions[id];
    if (holds(pos, id)) return pos;
  }
  // An id indexed sparsely before the dense array reached it stays there.
  return sparsePositions.get(id, vornis::node::INVALID_ID);
}

template <typename R>
inline unsigned int NodeNeighborhoodView::IdRecords<R>::obtain(unsigned int id) {
  const unsigned int found = find(id);
  if (found != vornis::node::INVALID_ID) return found;
  const auto pos = static_cast<unsigned int>(records.size());
  if (id < densePositions.size() || coverDensely(id))
    densePositions[id] = pos;
  else
    sparsePositions.at(id, pos);
  records.emplace_back();
  records.back().id = id;
  return pos;
}

template <typename R>
bool NodeNeighborhoodView::IdRecords<R>::coverDensely(unsigned int id) {
  const std::size_t limit =
      std::max(MIN_DENSE, DENSE_RATIO * std::max(records.size() + 1, announced));
  if (id >= limit) return false;
  // Doubling keeps the growth amortised O(1) per id covered.
  const std::size_t size =
      std::min(limit, std::max(std::size_t(id) + 1, 2 * densePositions.size()));
  densePositions.resize(size, vornis::node::INVALID_ID);
  return true;
}

template <typename R>
unsigned int NodeNeighborhoodView::IdRecords<R>::appendUnindexed(unsigned int id) {
  records.emplace_back();
  records.back().id = id;
  return static_cast<unsigned int>(records.size() - 1);
}

template <typename R>
void NodeNeighborhoodView::IdRecords<R>::reserve(std::size_t extra) {
  reserveMore(records, extra);
  announced = std::max(announced, records.size() + extra);
}

template <typename R>
void NodeNeighborhoodView::IdRecords<R>::clear() {
  records.clear();
  sparsePositions.clear();
  announced = 0;
}

// --- Construction and hand-over -------------------------------------------------

NodeNeighborhoodView::NodeNeighborhoodView(vornis::Graph* graph, node n,
                                           NeighborNodesType neighborsNodesType,
                                           unsigned int neighborhoodDist,
                                           bool computeReachableSubGraph, std::string propertyName,
                                           int nbNodes)
    : NodeNeighborhoodView(graph, n, neighborsNodesType, neighborhoodDist, computeReachableSubGraph,
                           std::move(propertyName), nbNodes, Buffers()) {}

NodeNeighborhoodView::NodeNeighborhoodView(vornis::Graph* graph, node n,
                                           NeighborNodesType neighborsNodesType,
                                           unsigned int neighborhoodDist,
                                           bool computeReachableSubGraph, std::string propertyName,
                                           int nbNodes, Buffers recycled)
    : vornis::GraphDecorator(graph),
      centralNode(n),
      neighborsType(neighborsNodesType),
      currentDist(neighborhoodDist),
      computeReachableSubGraph(computeReachableSubGraph),
      nbNodes(nbNodes),
      property(nullptr) {
  // Taken over emptied: only the capacity of what the view before held counts.
  auto adopt = [](auto& mine, auto& theirs) {
    mine.swap(theirs);
    mine.clear();
  };
  adopt(graphViewNodes, recycled.nodes);
  adopt(graphViewEdges, recycled.edges);
  adopt(spareRingNodes, recycled.ringNodes);
  adopt(spareRingEdges, recycled.ringEdges);
  adopt(pending, recycled.pending);
  adopt(edgeLinks, recycled.edgeLinks);
  adopt(metEntries, recycled.metEntries);
  adopt(sightings, recycled.sightings);
  std::swap(entries, recycled.entries);
  entries.clear();
  std::swap(edgeUses, recycled.edgeUses);
  edgeUses.clear();
  if (graph_component == nullptr) return;
  if (!propertyName.empty())
    property = graph_component->getProperty<vornis::DoubleProperty>(propertyName);
  // Listed whatever it is; a centre outside the graph finds no neighbour.
  appendNode(n);
  getNeighbors(n, currentDist, false);
  // A limit only drops edges, so what it leaves still leaves the centre.
  edgesLeaveTheCentre =
      !computeReachableSubGraph && neighborsType == OUT_NEIGHBORS && currentDist <= 1;
}

NodeNeighborhoodView::~NodeNeighborhoodView() = default;

NodeNeighborhoodView::Buffers NodeNeighborhoodView::releaseBuffers() {
  Buffers buffers;
  auto hand = [](auto& theirs, auto& mine) {
    theirs.swap(mine);
    theirs.clear();
  };
  hand(buffers.nodes, graphViewNodes);
  hand(buffers.edges, graphViewEdges);
  // The first ring's memory (with distance 1 the only ring, as big as the
  // view), or, when the view cached nothing, the spare it never used.
  hand(buffers.ringNodes, nodesAtDist.empty() ? spareRingNodes : nodesAtDist.begin()->second);
  hand(buffers.ringEdges, edgesAtDist.empty() ? spareRingEdges : edgesAtDist.begin()->second);
  nodesAtDist.clear();
  edgesAtDist.clear();
  ringImplicit = false;
  hand(buffers.pending, pending);
  hand(buffers.edgeLinks, edgeLinks);
  hand(buffers.metEntries, metEntries);
  hand(buffers.sightings, sightings);
  std::swap(buffers.entries, entries);
  buffers.entries.clear();
  std::swap(buffers.edgeUses, edgeUses);
  buffers.edgeUses.clear();
  invalidEntry = vornis::node::INVALID_ID;
  edgeEndsListed = true;
  edgesLeaveTheCentre = false;
  return buffers;
}

// --- Collection ---------------------------------------------------------------

void NodeNeighborhoodView::getNeighbors(node n, unsigned int dist, bool noRecursion) {
  if (computeReachableSubGraph) {
    collectReachableSubGraph(dist);
    return;
  }
  const std::size_t nodesBefore = graphViewNodes.size();
  const std::size_t edgesBefore = graphViewEdges.size();
  // The whole in-walk ends before the out-walk starts, so a node reachable
  // both ways keeps the in-walk's place and key.
  if (neighborsType == IN_NEIGHBORS || neighborsType == IN_OUT_NEIGHBORS)
    getInNeighbors(n, dist, noRecursion);
  if (neighborsType == OUT_NEIGHBORS || neighborsType == IN_OUT_NEIGHBORS)
    getOutNeighbors(n, dist, noRecursion);
  if (nbNodes > 0) {
    cacheRing();  // the ring as collected, before the limit drops any of it
    applyLimit(n, nodesBefore, edgesBefore);
  }
}

void NodeNeighborhoodView::getInNeighbors(node n, unsigned int dist, bool noRecursion) {
  walk(n, dist, noRecursion, false);
}

void NodeNeighborhoodView::getOutNeighbors(node n, unsigned int dist, bool noRecursion) {
  walk(n, dist, noRecursion, true);
}

void NodeNeighborhoodView::collectReachableSubGraph(unsigned int dist) {
  vornis::BooleanProperty startingNodes(graph_component);
  startingNodes.setAllNodeValue(false);
  startingNodes.setNodeValue(centralNode, true);
  vornis::DataSet parameters;
  parameters.set<unsigned int>(vornis::names::DISTANCE_PARAMETER, dist);
  // Both directions, whatever neighborsType says.
  parameters.set<int>(vornis::names::DIRECTION_PARAMETER, 2);
  parameters.set<vornis::BooleanProperty*>(vornis::names::STARTING_NODES_PARAMETER, &startingNodes);
  vornis::BooleanProperty selection(graph_component);
  std::string errorMessage;
  // The result and message are not examined: whatever is selected is taken.
  graph_component->applyPropertyAlgorithm(vornis::names::REACHABLE_SUB_GRAPH_ALGORITHM, &selection,
                                          errorMessage, nullptr, &parameters);
  clearAll();
  vornis::forEach(graph_component->getNodes(), [&](node v) {
    if (selection.getNodeValue(v)) appendNode(v);
  });
  vornis::forEach(graph_component->getEdges(), [&](edge e) {
    if (selection.getEdgeValue(e)) appendEdge(e);
  });
}

// The walk is depth first: a call lists all of n's neighbours, then calls
// itself on each of them in turn with dist - 1. It runs on an explicit stack
// so that its depth does not depend on the thread's stack.
//
// It has no visited set, but a call can never list anything that an
// earlier, completed call on the same node with at least the same distance
// has not listed already (the lists only grow during a walk and what a call
// touches does not depend on them). Such calls are skipped, which keeps the
// lists exactly as the full walk leaves them while visiting each node at
// most once per distance.
void NodeNeighborhoodView::walk(node n, unsigned int dist, bool noRecursion, bool outward) {
  // The neighbour lists of the calls in progress, one after the other.
  pending.clear();
  const bool oneStep = dist <= 1 || noRecursion;
  if (oneStep && holdsOnly(n) && listFirstRing(n, dist, outward)) return;
  listNeighbours(n, dist, outward, pending);
  if (oneStep) return;

  // Per node, the largest distance of a completed call on it in this walk.
  IdTable completed;
  struct Call {
    node n;
    unsigned int dist;
    std::size_t begin, next, end;  // this call's neighbours in pending
  };
  std::vector<Call> calls{{n, dist, 0, 0, pending.size()}};
  auto complete = [&completed](node m, unsigned int depth) {
    unsigned int& done = completed.at(m.id, 0);
    done = std::max(done, depth);
  };

  while (!calls.empty()) {
    Call& call = calls.back();
    if (call.next == call.end) {
      const std::size_t begin = call.begin;
      complete(call.n, call.dist);
      calls.pop_back();
      pending.resize(begin);
      continue;
    }
    const node m = pending[call.next++];
    const unsigned int childDist = call.dist - 1;  // at least 1
    if (completed.get(m.id, 0) >= childDist) continue;
    const std::size_t begin = pending.size();
    listNeighbours(m, childDist, outward, pending);
    if (childDist > 1) {
      calls.push_back({m, childDist, begin, begin, pending.size()});
    } else {
      complete(m, childDist);
      pending.resize(begin);
    }
  }
}

bool NodeNeighborhoodView::holdsOnly(node n) const {
  return graphViewNodes.size() == 1 && graphViewNodes.front() == n && graphViewEdges.empty() &&
         entries.size() == 1;
}

// What listNeighbours does when the view holds the centre alone, in one pass
// with everything sized once: with no earlier record, a neighbour is new
// exactly when its record is, so neither marks nor the neighbour list are
// needed, and each edge met once is the one existEdge would return. A
// neighbour met twice (parallel edges, a second self-loop) undoes the pass.
bool NodeNeighborhoodView::listFirstRing(node n, unsigned int dist, bool outward) {
  if (!n.isValid()) return true;  // no neighbours, as listNeighbours finds
  const unsigned int centre = entryOf(n);
  const std::size_t degree = outward ? graph_component->outdeg(n) : graph_component->indeg(n);
  reserveMore(graphViewNodes, degree);
  reserveMore(graphViewEdges, degree);
  reserveMore(edgeLinks, degree);
  entries.reserve(degree);
  edgeUses.reserve(degree);
  bool loopListed = false, repeated = false;
  vornis::Iterator<edge>* it =
      outward ? graph_component->getOutEdges(n) : graph_component->getInEdges(n);
  while (it->hasNext()) {
    const edge e = it->next();
    const node m = outward ? graph_component->target(e) : graph_component->source(e);
    if (!m.isValid()) continue;
    const std::size_t known = entries.size();
    const unsigned int met = entries.obtain(m.id);
    if (met == known) {
      appendNode(m, met);
    } else if (met == centre && !loopListed) {
      loopListed = true;  // a self-loop: its edge is listed, the centre is not again
    } else {
      repeated = true;
      break;
    }
    ++edgeUses[edgeUses.obtain(e.id)].count;
    if (outward)
      appendEdge(e, centre, met);
    else
      appendEdge(e, met, centre);
  }
  delete it;
  if (repeated) {
    // Back to the centre alone, as the view was.
    clearAll();
    appendNode(n);
    return false;
  }
  // The caches get the ring only when someone reads them (see cacheRing).
  ringImplicit = true;
  ringKey = dist;
  return true;
}

void NodeNeighborhoodView::cacheRing() {
  if (!ringImplicit) return;
  ringImplicit = false;
  // Cache entries only for what was listed, as listNeighbours makes them.
  if (graphViewNodes.size() > 1) {
    std::vector<node>& ring = nodesAtDist[ringKey];
    if (ring.empty()) ring.swap(spareRingNodes);
    ring.insert(ring.end(), graphViewNodes.begin() + 1, graphViewNodes.end());
  }
  if (!graphViewEdges.empty()) {
    std::vector<edge>& ring = edgesAtDist[ringKey];
    if (ring.empty()) ring.swap(spareRingEdges);
    ring.insert(ring.end(), graphViewEdges.begin(), graphViewEdges.end());
  }
}

void NodeNeighborhoodView::listNeighbours(node n, unsigned int dist, bool outward,
                                          std::vector<node>& pending) {
  if (!n.isValid()) return;
  cacheRing();  // before the lists grow past that ring
  if (++seenMarks == 0) {
    for (Sighting& sighting : sightings) sighting.mark = 0;
    seenMarks = 1;
  }
  const unsigned int seenMark = seenMarks;
  const unsigned int here = entryOf(n);
  // Neighbours in the graph's order, first occurrence only, each with the
  // first edge met to it: with a single edge between the two, that edge is
  // the one existEdge would return; with parallel edges existEdge decides.
  const std::size_t begin = pending.size();
  metEntries.clear();
  reserveFor(outward ? graph_component->outdeg(n) : graph_component->indeg(n), pending);
  vornis::Iterator<edge>* it =
      outward ? graph_component->getOutEdges(n) : graph_component->getInEdges(n);
  while (it->hasNext()) {
    const edge e = it->next();
    const node m = outward ? graph_component->target(e) : graph_component->source(e);
    if (!m.isValid()) continue;
    const unsigned int met = entryOf(m);
    if (met >= sightings.size()) sightings.resize(entries.size());
    Sighting& sighting = sightings[met];
    if (sighting.mark != seenMark) {
      sighting.mark = seenMark;
      sighting.edge = e;
      sighting.twice = false;
      pending.push_back(m);
      metEntries.push_back(met);
    } else if (sighting.edge != e) {
      sighting.twice = true;
    }
  }
  delete it;

  // The cache entries are made on the first append only (none when nothing
  // is new), then sized for what may follow.
  std::vector<node>* ringNodes = nullptr;
  std::vector<edge>* ringEdges = nullptr;
  const std::size_t metCount = metEntries.size();
  for (std::size_t i = 0; i < metCount; ++i) {
    const node m = pending[begin + i];
    const unsigned int met = metEntries[i];
    edge e = sightings[met].edge;
    if (entries[met].count == 0) {
      appendNode(m, met);
      if (ringNodes == nullptr) {
        ringNodes = &nodesAtDist[dist];
        if (ringNodes->empty()) ringNodes->swap(spareRingNodes);
        reserveMore(*ringNodes, metCount - i);
      }
      ringNodes->push_back(m);
    }
    // Also for a neighbour listed before: its edge may be new (a self-loop).
    if (sightings[met].twice)
      e = outward ? graph_component->existEdge(n, m, true) : graph_component->existEdge(m, n, true);
    if (!e.isValid()) continue;
    EdgeUse& use = edgeUses[edgeUses.obtain(e.id)];
    if (use.count == 0) {
      use.count = 1;
      if (outward)
        appendEdge(e, here, met);
      else
        appendEdge(e, met, here);
      if (ringEdges == nullptr) {
        ringEdges = &edgesAtDist[dist];
        if (ringEdges->empty()) ringEdges->swap(spareRingEdges);
        reserveMore(*ringEdges, metCount - i);
      }
      ringEdges->push_back(e);
    }
  }
}

void NodeNeighborhoodView::reserveFor(std::size_t neighbours, std::vector<node>& pending) {
  if (neighbours < 64) return;  // ordinary growth is cheap enough
  reserveMore(pending, neighbours);
  reserveMore(metEntries, neighbours);
  reserveMore(graphViewNodes, neighbours);
  reserveMore(graphViewEdges, neighbours);
  reserveMore(edgeLinks, neighbours);
  entries.reserve(neighbours);
  edgeUses.reserve(neighbours);
}

// --- Limit --------------------------------------------------------------------

void NodeNeighborhoodView::applyLimit(node start, std::size_t nodesBefore,
                                      std::size_t edgesBefore) {
  if (property == nullptr)
    truncate(nodesBefore, edgesBefore);
  else
    selectByValue(start);
  edgeEndsListed = true;
}

void NodeNeighborhoodView::truncate(std::size_t nodesBefore, std::size_t edgesBefore) {
  const std::size_t keep = static_cast<std::size_t>(nbNodes) + 1;
  // When the lists were consistent before this call and every dropped node
  // is one it added, only edges it added can have lost an end.
  const bool onlyNewEdges = edgeEndsListed && nodesBefore <= keep;
  while (graphViewNodes.size() > keep) {
    --entries[entryOf(graphViewNodes.back())].count;
    graphViewNodes.pop_back();
  }
  removeEdgesWithUnlistedEnds(onlyNewEdges ? edgesBefore : 0);
}

void NodeNeighborhoodView::selectByValue(node start) {
  std::vector<std::pair<double, node>> ascending;
  ascending.reserve(graphViewNodes.size());
  for (node v : graphViewNodes) ascending.emplace_back(property->getNodeValue(v), v);
  // Stable: nodes of equal value keep their order in the list.
  std::stable_sort(ascending.begin(), ascending.end(),
                   [](const auto& a, const auto& b) { return valueBefore(a.first, b.first); });

  // currentDist still holds the old distance while the view grows.
  std::vector<node>& ring = nodesAtDist[currentDist];
  ring.clear();
  clearNodes();
  appendNode(start);
  long long count = 0;
  for (const auto& valued : ascending) {
    if (count > nbNodes) break;
    if (valued.second != start) {
      appendNode(valued.second);
      ring.push_back(valued.second);
    }
    ++count;
  }
  removeEdgesWithUnlistedEnds(0);
}

void NodeNeighborhoodView::removeEdgesWithUnlistedEnds(std::size_t from) {
  filterEdges(from, [this](edge e) {
    return listed(graph_component->source(e)) && listed(graph_component->target(e));
  });
}

// --- Distance change ------------------------------------------------------------

void NodeNeighborhoodView::updateWithDistance(unsigned int dist) {
  cacheRing();
  if (computeReachableSubGraph)
    getNeighbors(centralNode, dist, false);
  else if (dist > currentDist)
    growBy(dist);
  else if (dist < currentDist)
    shrink();
  if (dist != currentDist) edgesLeaveTheCentre = false;
  currentDist = dist;
}

void NodeNeighborhoodView::growBy(unsigned int dist) {
  if (nodesAtDist.find(dist) == nodesAtDist.end()) {
    // Expand the outermost ring; with a limit, each call may rewrite that
    // ring, so its size is read again at every step.
    for (std::size_t i = 0; i < nodesAtDist[currentDist].size(); ++i) {
      const node ringNode = nodesAtDist[currentDist][i];
      getNeighbors(ringNode, dist, true);
    }
    return;
  }
  // A ring collected before: bring it back as cached, without walking.
  for (node v : nodesAtDist[dist]) appendNode(v);
  for (edge e : edgesAtDist[dist]) appendEdge(e);
  edgeEndsListed = false;
}

void NodeNeighborhoodView::shrink() {
  const std::vector<node>& ringNodes = nodesAtDist[currentDist];
  const std::vector<edge>& ringEdges = edgesAtDist[currentDist];
  if (!ringNodes.empty()) {
    const std::unordered_set<node> dropped(ringNodes.begin(), ringNodes.end());
    std::size_t kept = 0;
    for (node v : graphViewNodes) {
      if (dropped.count(v))
        --entries[entryOf(v)].count;
      else
        graphViewNodes[kept++] = v;
    }
    graphViewNodes.resize(kept);
  }
  if (!ringEdges.empty()) {
    const std::unordered_set<edge> dropped(ringEdges.begin(), ringEdges.end());
    filterEdges(0, [&dropped](edge e) { return dropped.count(e) == 0; });
  }
  edgeEndsListed = false;
}

// --- Index maintenance ------------------------------------------------------------

unsigned int NodeNeighborhoodView::entryOf(node n) {
  if (n.isValid()) return entries.obtain(n.id);
  if (invalidEntry == vornis::node::INVALID_ID)
    invalidEntry = entries.appendUnindexed(vornis::node::INVALID_ID);
  return invalidEntry;
}

const NodeNeighborhoodView::NodeEntry* NodeNeighborhoodView::findEntry(node n) const {
  const unsigned int entry = n.isValid() ? entries.find(n.id) : invalidEntry;
  return entry == vornis::node::INVALID_ID ? nullptr : &entries[entry];
}

bool NodeNeighborhoodView::listed(node n) const {
  const NodeEntry* entry = findEntry(n);
  return entry != nullptr && entry->count > 0;
}

void NodeNeighborhoodView::appendNode(node n) {
  appendNode(n, entryOf(n));
}

inline void NodeNeighborhoodView::appendNode(node n, unsigned int entry) {
  graphViewNodes.push_back(n);
  ++entries[entry].count;
}

void NodeNeighborhoodView::appendEdge(edge e) {
  if (!e.isValid()) return;
  ++edgeUses[edgeUses.obtain(e.id)].count;
  const node src = graph_component->source(e);
  const node tgt = graph_component->target(e);
  appendEdge(e, src.isValid() ? entryOf(src) : vornis::node::INVALID_ID,
             tgt.isValid() ? entryOf(tgt) : vornis::node::INVALID_ID);
}

inline void NodeNeighborhoodView::appendEdge(edge e, unsigned int sourceEntry,
                                             unsigned int targetEntry) {
  const unsigned int pos = static_cast<unsigned int>(graphViewEdges.size());
  graphViewEdges.push_back(e);
  // Filled in place: a link built aside and copied in is stored in four
  // parts and read back whole, which stalls the processor on every edge.
  EdgeLink& link = edgeLinks.emplace_back();
  link.sourceEntry = sourceEntry;
  link.targetEntry = targetEntry;
  if (sourceEntry != vornis::node::INVALID_ID) {
    link.prevOut = entries[sourceEntry].lastOut;
    entries[sourceEntry].lastOut = pos;
  }
  if (targetEntry != vornis::node::INVALID_ID) {
    link.prevIn = entries[targetEntry].lastIn;
    entries[targetEntry].lastIn = pos;
  }
}

void NodeNeighborhoodView::clearNodes() {
  for (node v : graphViewNodes) entries[entryOf(v)].count = 0;
  graphViewNodes.clear();
}

void NodeNeighborhoodView::clearAll() {
  graphViewNodes.clear();
  graphViewEdges.clear();
  invalidEntry = vornis::node::INVALID_ID;
  ringImplicit = false;
  entries.clear();
  sightings.clear();
  edgeLinks.clear();
  edgeUses.clear();
  edgeEndsListed = true;
}

template <typename Keep>
void NodeNeighborhoodView::filterEdges(std::size_t from, Keep keep) {
  std::size_t firstRemoved = from;
  while (firstRemoved < graphViewEdges.size() && keep(graphViewEdges[firstRemoved])) ++firstRemoved;
  if (firstRemoved == graphViewEdges.size()) return;
  const std::vector<edge> tail(graphViewEdges.begin() + firstRemoved, graphViewEdges.end());
  removeEdgeSuffix(firstRemoved);
  for (edge e : tail)
    if (keep(e)) appendEdge(e);
}

void NodeNeighborhoodView::removeEdgeSuffix(std::size_t from) {
  // From the end backwards, each occurrence is the last of its chains.
  for (std::size_t pos = graphViewEdges.size(); pos-- > from;) {
    const EdgeLink& link = edgeLinks[pos];
    if (link.sourceEntry != vornis::node::INVALID_ID)
      entries[link.sourceEntry].lastOut = link.prevOut;
    if (link.targetEntry != vornis::node::INVALID_ID)
      entries[link.targetEntry].lastIn = link.prevIn;
    const unsigned int use = edgeUses.find(graphViewEdges[pos].id);
    if (use != vornis::node::INVALID_ID) --edgeUses[use].count;
  }
  graphViewEdges.resize(from);
  edgeLinks.resize(from);
}

template <typename Visit>
void NodeNeighborhoodView::visitListedEdgesAt(node n, bool incoming, Visit visit) const {
  if (!n.isValid()) {
    // Only an edge deleted from the decorated graph has an invalid end now;
    // it was listed while its ends were valid, so no chain leads to it.
    for (auto e = graphViewEdges.rbegin(); e != graphViewEdges.rend(); ++e)
      if (!(incoming ? target(*e) : source(*e)).isValid() && !visit(*e)) return;
    return;
  }
  const NodeEntry* entry = findEntry(n);
  if (entry == nullptr) return;
  for (unsigned int pos = incoming ? entry->lastIn : entry->lastOut;
       pos != vornis::node::INVALID_ID;
       pos = incoming ? edgeLinks[pos].prevIn : edgeLinks[pos].prevOut) {
    const edge e = graphViewEdges[pos];
    // The ends as the view gives them now: an edge that has left the
    // decorated graph no longer touches n.
    if ((incoming ? target(e) : source(e)) == n && !visit(e)) return;
  }
}

std::vector<edge> NodeNeighborhoodView::listedEdgesAt(node n, bool incoming) const {
  std::vector<edge> result;
  visitListedEdgesAt(n, incoming, [&result](edge e) {
    result.push_back(e);
    return true;
  });
  std::reverse(result.begin(), result.end());
  return result;
}

unsigned int NodeNeighborhoodView::countListedEdgesAt(node n, bool incoming) const {
  unsigned int count = 0;
  visitListedEdgesAt(n, incoming, [&count](edge) {
    ++count;
    return true;
  });
  return count;
}

bool NodeNeighborhoodView::noListedEdgeAt(node n, bool incoming) const {
  bool none = true;
  visitListedEdgesAt(n, incoming, [&none](edge) { return none = false; });
  return none;
}

bool NodeNeighborhoodView::outdegIsZero(node n) const {
  return noListedEdgeAt(n, false);
}

unsigned int NodeNeighborhoodView::occurrences(edge e) const {
  const unsigned int use = e.isValid() ? edgeUses.find(e.id) : vornis::node::INVALID_ID;
  return use == vornis::node::INVALID_ID ? 0 : edgeUses[use].count;
}

// --- Queries --------------------------------------------------------------------

const std::map<unsigned int, std::vector<node>>& NodeNeighborhoodView::nodeCacheForTests() {
  cacheRing();
  return nodesAtDist;
}

const std::map<unsigned int, std::vector<edge>>& NodeNeighborhoodView::edgeCacheForTests() {
  cacheRing();
  return edgesAtDist;
}

vornis::Graph* NodeNeighborhoodView::getRoot() const {
  return const_cast<NodeNeighborhoodView*>(this);
}

node NodeNeighborhoodView::getSource() const {
  for (node n : graphViewNodes)
    if (noListedEdgeAt(n, true)) return n;
  return node();
}

vornis::Iterator<node>* NodeNeighborhoodView::getNodes() const {
  return new StlVectorIterator<node>(graphViewNodes);
}

vornis::Iterator<node>* NodeNeighborhoodView::getInNodes(node n) const {
  const std::vector<edge> edges = listedEdgesAt(n, true);
  std::vector<node> nodes;
  nodes.reserve(edges.size());
  for (edge e : edges) nodes.push_back(source(e));
  return new StlVectorIterator<node>(std::move(nodes));
}

vornis::Iterator<node>* NodeNeighborhoodView::getOutNodes(node n) const {
  const std::vector<edge> edges = listedEdgesAt(n, false);
  std::vector<node> nodes;
  nodes.reserve(edges.size());
  for (edge e : edges) nodes.push_back(target(e));
  return new StlVectorIterator<node>(std::move(nodes));
}

vornis::Iterator<node>* NodeNeighborhoodView::getInOutNodes(node n) const {
  const std::vector<edge> in = listedEdgesAt(n, true);
  const std::vector<edge> out = listedEdgesAt(n, false);
  std::vector<node> nodes;
  nodes.reserve(in.size() + out.size());
  for (edge e : in) nodes.push_back(source(e));
  for (edge e : out) nodes.push_back(target(e));
  return new StlVectorIterator<node>(std::move(nodes));
}

vornis::Iterator<edge>* NodeNeighborhoodView::getEdges() const {
  return new StlVectorIterator<edge>(graphViewEdges);
}

vornis::Iterator<edge>* NodeNeighborhoodView::getOutEdges(node n) const {
  return new StlVectorIterator<edge>(listedEdgesAt(n, false));
}

vornis::Iterator<edge>* NodeNeighborhoodView::getInOutEdges(node n) const {
  std::vector<edge> edges = listedEdgesAt(n, true);
  const std::vector<edge> out = listedEdgesAt(n, false);
  edges.insert(edges.end(), out.begin(), out.end());
  return new StlVectorIterator<edge>(std::move(edges));
}

vornis::Iterator<edge>* NodeNeighborhoodView::getInEdges(node n) const {
  return new StlVectorIterator<edge>(listedEdgesAt(n, true));
}

unsigned int NodeNeighborhoodView::numberOfNodes() const {
  return static_cast<unsigned int>(graphViewNodes.size());
}

unsigned int NodeNeighborhoodView::numberOfEdges() const {
  return static_cast<unsigned int>(graphViewEdges.size());
}

// The degrees count the entries of getInOutNodes, getInNodes and
// getOutNodes (one per listed edge occurrence) without building them; the
// class is final, so those queries are the ones above.
unsigned int NodeNeighborhoodView::deg(node n) const {
  return indeg(n) + outdeg(n);
}

unsigned int NodeNeighborhoodView::indeg(node n) const {
  return countListedEdgesAt(n, true);
}

unsigned int NodeNeighborhoodView::outdeg(node n) const {
  return countListedEdgesAt(n, false);
}

bool NodeNeighborhoodView::isElement(node n) const {
  return listed(n);
}

bool NodeNeighborhoodView::isElement(edge e) const {
  return occurrences(e) > 0;
}

node NodeNeighborhoodView::getOneNode() {
  return graphViewNodes.empty() ? node() : graphViewNodes.front();
}

edge NodeNeighborhoodView::getOneEdge() {
  return graphViewEdges.empty() ? edge() : graphViewEdges.front();
}
