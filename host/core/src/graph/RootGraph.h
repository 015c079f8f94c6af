#pragma once
#include <limits>
#include <vector>
#include "AdjacencyPool.h"
#include "GraphBase.h"

namespace vornis {

/// The graph that owns the elements. Nodes and edges are stored densely by
/// id: per node its in- and out-edge lists (insertion order, 8 bytes each
/// plus pooled entries for the lists that need them, see AdjacencyPool.h),
/// per edge its two ends. Deleted ids are marked dead and never reused.
class RootGraph final : public GraphBase {
 public:
  using Ends = EdgeEnds;

  RootGraph();
  ~RootGraph() override;

  node addNode() override;
  void addNodes(unsigned int count, std::vector<node>* added = nullptr) override;
  void addNode(node) override {}
  edge addEdge(node src, node tgt) override;
  void addEdges(const std::vector<std::pair<node, node>>& ends,
                std::vector<edge>* added = nullptr) override;
  void addEdge(edge) override {}
  bool addTreeFromParents(const std::vector<unsigned int>& parents,
                          std::vector<node>* added = nullptr) override;
  void delNode(node n) override;
  void delEdge(edge e) override;
  void reserveNodes(unsigned int count) override;
  void reserveEdges(unsigned int count) override;

  node source(edge e) const override;
  node target(edge e) const override;
  std::pair<node, node> ends(edge e) const override;
  void endsOf(const edge* edges, std::size_t count, std::pair<node, node>* out) const override;
  node opposite(edge e, node n) const override;

  Graph* getRoot() const override { return const_cast<RootGraph*>(this); }
  Iterator<node>* getNodes() const override;
  Iterator<node>* getInNodes(node n) const override;
  Iterator<node>* getOutNodes(node n) const override;
  Iterator<node>* getInOutNodes(node n) const override;
  Iterator<edge>* getEdges() const override;
  Iterator<edge>* getOutEdges(node n) const override;
  Iterator<edge>* getInOutEdges(node n) const override;
  Iterator<edge>* getInEdges(node n) const override;
  unsigned int numberOfNodes() const override { return liveNodes; }
  unsigned int numberOfEdges() const override { return liveEdges; }
  unsigned int deg(node n) const override { return indeg(n) + outdeg(n); }
  unsigned int indeg(node n) const override { return alive(n.id) ? inCount(n.id) : 0; }
  unsigned int outdeg(node n) const override { return alive(n.id) ? outCount(n.id) : 0; }
  bool isElement(node n) const override { return alive(n.id); }
  bool isElement(edge e) const override { return edgeAlive(e.id); }
  edge existEdge(node a, node b, bool directed = true) const override;

  // --- Direct access for the passes of the library ----------------------
  /// One more than the largest node id ever handed out.
  unsigned int nodeIdBound() const { return static_cast<unsigned int>(outLists.size()); }
  unsigned int edgeIdBound() const { return static_cast<unsigned int>(edgeEnds.size()); }
  bool alive(unsigned int id) const {
    return id < outLists.size() && (nodeDead.empty() || !nodeDead[id]);
  }
  bool edgeAlive(unsigned int id) const {
    return id < edgeEnds.size() && edgeEnds[id].source != node::INVALID_ID;
  }
  // The lists of a live node id, in insertion order.
  unsigned int inCount(unsigned int id) const { return pool.count(inLists[id]); }
  unsigned int outCount(unsigned int id) const { return outLists[id].count(); }
  /// Entry k (below the count) of a node's list.
  AdjEntry inEntry(unsigned int id, unsigned int k) const { return pool.entry(inLists[id], k); }
  AdjEntry outEntry(unsigned int id, unsigned int k) const {
    return pool.entry(outLists[id], edgeEnds.data(), k);
  }
  /// f(edge id, id of the other end) for every entry of a node's list.
  template <typename F>
  void forIn(unsigned int id, F&& f) const {
    pool.forEach(inLists[id], f);
  }
  template <typename F>
  void forOut(unsigned int id, F&& f) const {
    pool.forEach(outLists[id], edgeEnds.data(), f);
  }
  const Ends& edgeEndsOf(unsigned int id) const { return edgeEnds[id]; }

  // --- Child order ------------------------------------------------------
  /// Puts the out-edges of n in the order given, which must be a
  /// permutation of them; false, changing nothing, otherwise (or for a node
  /// not in the graph). O(outdeg(n) log outdeg(n)). Listeners get one
  /// REORDER_EDGES event for n when the order changed. Iterators over n's
  /// out-edges and whole-graph passes see the new order; edge ids, ends and
  /// in-lists stay as they are.
  bool setOutEdgeOrder(node n, const std::vector<edge>& order);
  /// The unchecked form for passes that reorder many lists: entries are a
  /// permutation of the live node id's out-entries (each edge with its
  /// target). Sends no event (see notifyEdgeOrder). O(count).
  void writeOutEdgeOrder(unsigned int id, const AdjEntry* entries, unsigned int count) {
    pool.assign(outLists[id], entries, count);
  }
  /// One REORDER_EDGES event for n, or for many nodes when n is invalid.
  void notifyEdgeOrder(node n) { sendGraphEvent(GraphEvent::REORDER_EDGES, n); }

 private:
  /// The bulk form of addEdges; false, with nothing changed, when it cannot
  /// take the edges (a list would grow too long). O(pairs + node ids), in
  /// the named steps below.
  bool addEdgesInBulk(const std::vector<std::pair<node, node>>& ends, std::vector<edge>* added);
  /// What the steps of addEdgesInBulk share: the pairs, the node id bound,
  /// one cursor per node id, and what the steps found.
  struct BulkAddition {
    const std::pair<node, node>* pairs;
    std::size_t count;
    std::size_t n;
    unsigned int* cursor;   ///< per source: its new edges, then where their entries go
    bool prefetch;          ///< the node records do not fit the cache
    std::size_t valid = 0;  ///< pairs of two live nodes
    bool allValid = false;
    unsigned int base = 0;          ///< the first new edge id
    std::size_t pooledSources = 0;  ///< non-zero when some list needs pool entries
  };
  /// The cursor of a source whose list is a range of the new ids: no entries to write.
  static constexpr unsigned int RANGE_CURSOR = std::numeric_limits<unsigned int>::max();
  /// How many pairs ahead the bulk passes prefetch.
  static constexpr std::size_t BULK_AHEAD = 16;
  void countNewOutEntries(BulkAddition& bulk) const;
  bool newOutEntriesFit(const BulkAddition& bulk) const;
  void takeRunsAsRanges(BulkAddition& bulk);
  void carveOutLists(BulkAddition& bulk);
  void writeNewEdges(const BulkAddition& bulk, std::vector<edge>* added);
  edge appendEdge(unsigned int src, unsigned int tgt);
  /// Deletes e; the lists of the node dying (if any) are left to the caller.
  void removeEdge(edge e, unsigned int dying);
  /// Graphs whose properties and membership an id death concerns.
  std::vector<GraphBase*> graphTree();

  // In- and out-lists apart: each pass touches one of them, so the memory
  // it walks is half as large.
  std::vector<InList> inLists;
  std::vector<OutList> outLists;
  /// 1 for a deleted node id; empty until the first deletion, so that a
  /// graph that never lost a node pays nothing for it.
  std::vector<unsigned char> nodeDead;
  std::vector<Ends> edgeEnds;
  AdjacencyPool pool;
  unsigned int liveNodes = 0;
  unsigned int liveEdges = 0;
};

}  // namespace vornis
