#pragma once
#include <vornis/Edge.h>
#include <vornis/GraphDecorator.h>
#include <vornis/Iterator.h>
#include <vornis/Node.h>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vornis {
class DoubleProperty;
}

/// An iterator over its own copy of a vector of elements. It never looks at
/// the object that handed it out, so it stays valid when that object changes
/// or is deleted.
template <typename T>
class StlVectorIterator : public vornis::Iterator<T> {
 public:
  explicit StlVectorIterator(const std::vector<T>& elements) : stlVector(elements), curIdx(0) {}
  /// Takes over a vector built for this iterator alone, saving a second copy.
  explicit StlVectorIterator(std::vector<T>&& elements)
      : stlVector(std::move(elements)), curIdx(0) {}
  ~StlVectorIterator() override = default;

  /// The next element; past the end, the invalid element.
  T next() override { return curIdx < stlVector.size() ? stlVector[curIdx++] : T(); }
  bool hasNext() override { return curIdx < stlVector.size(); }

 private:
  std::vector<T> stlVector;
  unsigned int curIdx;
};

/// The neighbourhood of one central node of a graph, presented as a graph of
/// its own: a list of nodes and a list of edges taken from the decorated
/// graph (which the view never owns nor changes).
///
/// It collects in one of two ways, fixed at construction:
/// - the walk: from the central node, along in-edges, out-edges or both, up
///   to a distance; every element found is also cached under the distance
///   argument of the walk call that listed it, so that a later distance
///   change can drop a ring and bring it back without walking again;
/// - the reachable sub-graph: what the host algorithm "Reachable Sub-Graph"
///   selects around the central node.
/// A limit (nbNodes > 0) keeps the first nodes of the list, or, with a double
/// property, the nodes of smallest value.
///
/// Enumeration, counting and membership queries answer from the two lists,
/// in list order and with their multiplicities; everything else (edge ends,
/// existEdge, properties, attributes, structure changes) is the decorated
/// graph's. The lists carry id indexes (IdRecords) so that a membership
/// test costs O(1), a degree the listed edges at the node and an adjacency
/// query what it yields (the invalid node's, which only edges deleted from
/// the decorated graph touch, scans the listed edges).
///
/// The navigator builds it as (graph, centre, OUT_NEIGHBORS, 1, false, "", 0):
/// the centre, its children and the edge to each. It builds one per
/// re-centring, each taking over the buffers of the one before (Buffers), so
/// that a neighbourhood of any size costs what it holds and no fresh memory.
///
/// Final: the degrees count what the view's own adjacency queries yield
/// without building their results, which holds only while nothing overrides
/// those queries.
class NodeNeighborhoodView final : public vornis::GraphDecorator {
 public:
  enum NeighborNodesType : int { IN_NEIGHBORS = 0, OUT_NEIGHBORS = 1, IN_OUT_NEIGHBORS = 2 };
  class Buffers;

  /// Collects the whole neighbourhood. A non-empty propertyName selects the
  /// double property that orders nodes under the limit: when the graph has
  /// none of that name a local one is created on it; when the name is taken
  /// by another type the limit truncates instead. The centre is listed first
  /// whatever it is; one that is not an element of graph has no neighbours.
  NodeNeighborhoodView(vornis::Graph* graph, vornis::node n, NeighborNodesType neighborsNodesType,
                       unsigned int neighborhoodDist, bool computeReachableSubGraph,
                       std::string propertyName, int nbNodes);
  /// The same, built in the memory of recycled (see Buffers); what it held
  /// before does not matter.
  NodeNeighborhoodView(vornis::Graph* graph, vornis::node n, NeighborNodesType neighborsNodesType,
                       unsigned int neighborhoodDist, bool computeReachableSubGraph,
                       std::string propertyName, int nbNodes, Buffers recycled);
  /// Releases the lists and caches only: the decorated graph, the property
  /// and every iterator handed out stay alive.
  ~NodeNeighborhoodView() override;

  /// Hands the view's memory over, for the next view to build in: its lists,
  /// caches and indexes keep their capacity but lose their contents. The
  /// view is left empty (no node, no edge, nothing cached), fit to be deleted.
  /// O(1) but for the few ids kept outside the dense index (see IdRecords).
  Buffers releaseBuffers();

  /// The view itself, so host code that climbs to the root stays on it.
  vornis::Graph* getRoot() const override;
  /// The first listed node without a listed in-edge, as the host's version
  /// finds it, but without copying the node list and counting every
  /// in-degree: a hover asks it of a centre with 200,000 children.
  vornis::node getSource() const override;
  vornis::Iterator<vornis::node>* getNodes() const override;
  /// The source of each listed edge whose target is n, once per edge.
  vornis::Iterator<vornis::node>* getInNodes(vornis::node n) const override;
  /// The target of each listed edge whose source is n, once per edge.
  vornis::Iterator<vornis::node>* getOutNodes(vornis::node n) const override;
  /// getInNodes(n) then getOutNodes(n), unmerged (a listed self-loop gives n twice).
  vornis::Iterator<vornis::node>* getInOutNodes(vornis::node n) const override;
  vornis::Iterator<vornis::edge>* getEdges() const override;
  vornis::Iterator<vornis::edge>* getOutEdges(vornis::node n) const override;
  /// getInEdges(n) then getOutEdges(n) (a listed self-loop comes twice).
  vornis::Iterator<vornis::edge>* getInOutEdges(vornis::node n) const override;
  vornis::Iterator<vornis::edge>* getInEdges(vornis::node n) const override;
  /// The two lists, which getNodes() and getEdges() yield.
  const std::vector<vornis::node>* nodeList() const override { return &graphViewNodes; }
  const std::vector<vornis::edge>* edgeList() const override { return &graphViewEdges; }
  unsigned int numberOfNodes() const override;
  unsigned int numberOfEdges() const override;
  /// The number of entries of getInOutNodes / getInNodes / getOutNodes.
  unsigned int deg(vornis::node n) const override;
  unsigned int indeg(vornis::node n) const override;
  unsigned int outdeg(vornis::node n) const override;
  bool isElement(vornis::node n) const override;
  bool isElement(vornis::edge e) const override;

  // The hiding below is intended (clang's -Wall warns about it).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif
  /// The first listed node (the centre in the walk way), or the invalid node.
  /// Deliberately non-virtual and non-const: on a NodeNeighborhoodView it
  /// hides Graph::getOneNode() const instead of overriding it. Called through
  /// a Graph, the host's version runs; it takes the first node of getNodes(),
  /// which this view answers, so both give the same node here.
  vornis::node getOneNode();
  /// The first listed edge, or the invalid edge; hides Graph::getOneEdge()
  /// const the same way.
  vornis::edge getOneEdge();
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

  /// The listed nodes, as getNodes() yields them, without the copy; valid
  /// until the view changes.
  const std::vector<vornis::node>& listedNodes() const {
    return graphViewNodes;
  }
  /// Whether outdeg(n) is 0, told at the first listed edge leaving n rather
  /// than by counting them all (a centre with 200,000 children is no leaf
  /// after one step).
  bool outdegIsZero(vornis::node n) const;

  /// Calls visit(n) for each listed node n whose outdeg is 0, in list order:
  /// outdegIsZero over listedNodes(). While every listed edge is one that a
  /// single step out of the centre listed (OUT_NEIGHBORS, a distance of at
  /// most 1, no distance change since), only the centre is looked up: the
  /// host never gives an edge other ends but invalid ones, so no other listed
  /// node can have a listed out-edge.
  template <typename Visit>
  void forEachListedLeaf(Visit visit) const {
    for (vornis::node n : graphViewNodes)
      if ((edgesLeaveTheCentre && n != centralNode) || outdegIsZero(n)) visit(n);
  }

  /// Shows the neighbourhood at another distance. The walk way grows by
  /// expanding the ring cached under the current distance (or by bringing a
  /// cached ring back) and shrinks by removing that ring; the reachable way
  /// collects again from scratch.
  void updateWithDistance(unsigned int dist);

  /// For tests only: the node and edge caches by distance key. Reading them
  /// here creates no entry (but fills those of a ring cached implicitly).
  const std::map<unsigned int, std::vector<vornis::node>>& nodeCacheForTests();
  const std::map<unsigned int, std::vector<vornis::edge>>& edgeCacheForTests();

 private:
  // --- Index types ------------------------------------------------------------
  /// Per node met by the view: its number of occurrences in graphViewNodes
  /// and the last of the listed edge occurrences entering and leaving it
  /// (each the end of a chain back through the earlier ones, by position in
  /// graphViewEdges). Sixteen bytes: a star's centre writes one per child.
  struct NodeEntry {
    unsigned int id =
        vornis::node::INVALID_ID;  // the node's id (vornis::node::INVALID_ID for the invalid node)
    unsigned int count = 0;
    unsigned int lastIn = vornis::node::INVALID_ID, lastOut = vornis::node::INVALID_ID;
  };
  /// Per node entry, what the last listNeighbours call met of the node.
  struct Sighting {
    unsigned int mark = 0;  // listNeighbours call that last met the node
    vornis::edge edge;      // the first edge that call met to it
    bool twice = false;     // that call met parallel edges to it
  };
  /// Element id to a value: open addressing with linear probing, no
  /// allocation per entry. The home slot keeps an id's low bits (folded with
  /// its high ones), so ids close together, as siblings' ids often are, stay
  /// close together in memory. The host's IdMap scrambles ids and cannot be
  /// sized ahead: building the neighbourhood of a 200,000-child star with it
  /// measured 2.5 times slower.
  class IdTable {
   public:
    /// The value under id, or absent when there is none.
    unsigned int get(unsigned int id, unsigned int absent) const;
    /// The value under id, inserted as fill when there is none.
    unsigned int& at(unsigned int id, unsigned int fill);
    /// Room for extra more ids without growing on the way.
    void reserve(std::size_t extra);
    /// Empties the table; its capacity stays for the next contents.
    void clear();

   private:
    std::size_t home(unsigned int id) const { return (id ^ (id >> bits)) & mask; }
    void grow();
    /// Moves the entries to a table of the given size (a power of two).
    void rehash(std::size_t size);
    struct Slot {
      unsigned int key, value;
    };
    std::vector<Slot> table;
    std::size_t count = 0, mask = 0;
    unsigned int bits = 0;
  };
  /// Records with an element id (R::id), in the order added, found by id.
  /// Ids below a bound in proportion to the number of records (DENSE_RATIO
  /// positions per record announced or held) are found through a dense
  /// array of positions indexed by id, the others through an IdTable: a
  /// star's 200,000 consecutive child ids cost one array access each, while
  /// a node with a few children scattered over a huge graph costs no array
  /// of the graph's size. The dense array is never cleared: a position in
  /// it counts only when the record there carries the id, so what earlier
  /// contents left is told apart, and clear() costs the IdTable's ids only.
  template <typename R>
  class IdRecords {
   public:
    std::size_t size() const { return records.size(); }
    R& operator[](std::size_t pos) { return records[pos]; }
    const R& operator[](std::size_t pos) const { return records[pos]; }
    typename std::vector<R>::iterator begin() { return records.begin(); }
    typename std::vector<R>::iterator end() { return records.end(); }
    /// The position of id's record, or vornis::node::INVALID_ID.
    unsigned int find(unsigned int id) const;
    /// The position of id's record, appended (id set, the rest defaulted)
    /// when there is none. id must not be the invalid id.
    unsigned int obtain(unsigned int id);
    /// Appends a record for id that find() never returns (the invalid node's).
    unsigned int appendUnindexed(unsigned int id);
    /// Room for extra more records, and for the dense index they allow.
    void reserve(std::size_t extra);
    /// Drops every record; the capacity stays.
    void clear();

   private:
    /// Dense index positions per record; the dense array (4 bytes a
    /// position) then costs at most about what the records do.
    static constexpr std::size_t DENSE_RATIO = 8;
    /// Ids below this are always indexed densely (16 KiB).
    static constexpr std::size_t MIN_DENSE = 4096;
    bool holds(unsigned int pos, unsigned int id) const {
      return pos < records.size() && records[pos].id == id;
    }
    /// Extends the dense array over id when the records justify it.
    bool coverDensely(unsigned int id);
    std::vector<R> records;
    std::vector<unsigned int> densePositions;
    IdTable sparsePositions;
    /// The number of records reserve() announced for the current contents.
    std::size_t announced = 0;
  };
  /// An edge id and its number of occurrences in graphViewEdges.
  struct EdgeUse {
    unsigned int id = vornis::node::INVALID_ID;
    unsigned int count = 0;
  };
  /// Per position of graphViewEdges: the entries of the occurrence's source
  /// and target (vornis::node::INVALID_ID when an end was invalid when listed) and the previous
  /// occurrence in each one's chain. Appending and dropping the last
  /// occurrences are O(1); a query walks the chain back and reverses.
  struct EdgeLink {
    unsigned int sourceEntry = vornis::node::INVALID_ID, targetEntry = vornis::node::INVALID_ID;
    unsigned int prevOut = vornis::node::INVALID_ID, prevIn = vornis::node::INVALID_ID;
  };

  /// One collection call (either way), followed by the limit in the walk way.
  void getNeighbors(vornis::node n, unsigned int dist, bool noRecursion);
  /// The directed walks: n's in- (out-) neighbours under key dist, then, when
  /// dist > 1 and recursion is allowed, the same from each of them with dist - 1.
  void getInNeighbors(vornis::node n, unsigned int dist, bool noRecursion);
  void getOutNeighbors(vornis::node n, unsigned int dist, bool noRecursion);

  // --- Collection helpers -------------------------------------------------
  void collectReachableSubGraph(unsigned int dist);
  void walk(vornis::node n, unsigned int dist, bool noRecursion, bool outward);
  /// Whether the view lists n alone and has met no other node: where the
  /// constructor's collection call starts.
  bool holdsOnly(vornis::node n) const;
  /// listNeighbours from that start, without recording the neighbours for a
  /// further step. False, leaving the view as it was, when a neighbour is met
  /// twice; listNeighbours then decides which edge to list.
  bool listFirstRing(vornis::node n, unsigned int dist, bool outward);
  /// Fills the cache entries of the ring that listFirstRing left implicit.
  void cacheRing();
  /// Lists n's direct neighbours in one direction under key dist and appends
  /// them, in the decorated graph's order and without repeats, to pending.
  void listNeighbours(vornis::node n, unsigned int dist, bool outward,
                      std::vector<vornis::node>& pending);
  /// Makes room for a node of many neighbours at once, rather than growing
  /// every array step by step.
  void reserveFor(std::size_t neighbours, std::vector<vornis::node>& pending);
  void applyLimit(vornis::node start, std::size_t nodesBefore, std::size_t edgesBefore);
  void truncate(std::size_t nodesBefore, std::size_t edgesBefore);
  void selectByValue(vornis::node start);
  void growBy(unsigned int dist);
  void shrink();

  // --- Index maintenance ----------------------------------------------------
  /// The index of n's entry, created when n has none yet.
  unsigned int entryOf(vornis::node n);
  /// n's entry, or null when the view never met n.
  const NodeEntry* findEntry(vornis::node n) const;
  bool listed(vornis::node n) const;
  void appendNode(vornis::node n);
  void appendNode(vornis::node n, unsigned int entry);
  void appendEdge(vornis::edge e);
  /// Appends e whose source and target have the given entries (vornis::node::INVALID_ID for an
  /// invalid end); the caller has counted the occurrence in edgeCount.
  void appendEdge(vornis::edge e, unsigned int sourceEntry, unsigned int targetEntry);
  void clearNodes();
  void clearAll();
  /// Removes, from position from on, the edges keep() rejects; the others
  /// keep their order. Only the chains from the first removed position on
  /// are rebuilt.
  template <typename Keep>
  void filterEdges(std::size_t from, Keep keep);
  void removeEdgesWithUnlistedEnds(std::size_t from);
  /// Drops the edge occurrences from position from to the end.
  void removeEdgeSuffix(std::size_t from);
  /// The listed edge occurrences entering (leaving) n, in list order.
  std::vector<vornis::edge> listedEdgesAt(vornis::node n, bool incoming) const;
  /// Calls visit on each of them, last first, while visit returns true.
  template <typename Visit>
  void visitListedEdgesAt(vornis::node n, bool incoming, Visit visit) const;
  /// How many there are; allocates nothing.
  unsigned int countListedEdgesAt(vornis::node n, bool incoming) const;
  /// Whether there is none, told at the first.
  bool noListedEdgeAt(vornis::node n, bool incoming) const;
  /// The occurrences of e in graphViewEdges.
  unsigned int occurrences(vornis::edge e) const;

  vornis::node centralNode;
  /// The view's nodes and edges, in the order collected.
  std::vector<vornis::node> graphViewNodes;
  std::vector<vornis::edge> graphViewEdges;
  /// The walk's caches: under key k what walk calls with distance argument k
  /// listed, in order (a limit by value rewrites the current distance's
  /// node entry). Every keyed access creates the entry, reads included.
  std::map<unsigned int, std::vector<vornis::node>> nodesAtDist;
  std::map<unsigned int, std::vector<vornis::edge>> edgesAtDist;
  NeighborNodesType neighborsType;
  unsigned int currentDist;
  bool computeReachableSubGraph;
  /// The node limit; 0 or below means none.
  int nbNodes;
  /// The values that order the nodes under the limit; not owned, may be null.
  vornis::DoubleProperty* property;

  // --- Indexes over the two lists --------------------------------------------
  /// Per node met, found by id; the invalid node's entry, which no id
  /// finds, is invalidEntry (vornis::node::INVALID_ID until it is met).
  IdRecords<NodeEntry> entries;
  unsigned int invalidEntry = vornis::node::INVALID_ID;
  std::vector<EdgeLink> edgeLinks;
  /// Per edge ever listed, its occurrences in graphViewEdges (0 once
  /// dropped).
  IdRecords<EdgeUse> edgeUses;
  /// False once a distance change may have left listed edges with an end
  /// that is not listed; the limit then checks every edge, not only those
  /// the current collection call added.
  bool edgeEndsListed = true;
  /// True while every listed edge was listed leaving the centre (see
  /// forEachListedLeaf).
  bool edgesLeaveTheCentre = false;
  unsigned int seenMarks = 0;
  /// Scratch of listNeighbours, by node entry; as many as entries, or
  /// fewer (the rest not met yet).
  std::vector<Sighting> sightings;
  /// Scratch of listNeighbours: the entries of the neighbours it met.
  std::vector<unsigned int> metEntries;
  /// Scratch of walk: the neighbour lists of the calls in progress.
  std::vector<vornis::node> pending;
  /// While set, the ring that listFirstRing listed is cached only
  /// implicitly: the cache entries under ringKey would be graphViewNodes from
  /// position 1 on and graphViewEdges whole, copies that only a limit, a
  /// distance change or a test reads. cacheRing() makes them.
  bool ringImplicit = false;
  unsigned int ringKey = 0;
  /// Memory for the first ring cached, from the view before.
  std::vector<vornis::node> spareRingNodes;
  std::vector<vornis::edge> spareRingEdges;

 public:
  /// The memory of a view's lists, caches and indexes, without contents:
  /// what releaseBuffers() hands over and the constructor builds in. Only
  /// the view reads it; its holder just keeps it between two views.
  class Buffers {
   private:
    friend class NodeNeighborhoodView;
    std::vector<vornis::node> nodes, ringNodes, pending;
    std::vector<vornis::edge> edges, ringEdges;
    IdRecords<NodeEntry> entries;
    IdRecords<EdgeUse> edgeUses;
    std::vector<EdgeLink> edgeLinks;
    std::vector<unsigned int> metEntries;
    std::vector<Sighting> sightings;
  };
};
