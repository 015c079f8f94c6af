#pragma once
#include <vornis/DataSet.h>
#include <vornis/Edge.h>
#include <vornis/GraphEvent.h>
#include <vornis/Iterator.h>
#include <vornis/Node.h>
#include <vornis/Observable.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vornis {

class PropertyInterface;
class PluginProgress;
class ShapeKeeper;
class TreeShape;

/// A directed graph: the abstract interface of root graphs, sub-graphs and
/// decorators. Elements are ids of the root graph; a query about an element
/// that is invalid, deleted or not in this graph answers as for an absent
/// element (empty iterator, 0, false, invalid) and never crashes.
///
/// Iterators are new objects the caller deletes. Changing the graph while
/// one of its iterators is in use is not supported: the iterator reads the
/// graph again at every step, so it gives unspecified elements but never
/// crashes.
///
/// Costs below are those of the root graph and its sub-graphs; n is the
/// number of nodes, m of edges, deg(x) a node's degree in the root graph,
/// s the number of sub-graphs below the graph changed, p the number of local
/// properties of the graphs concerned. Adding never invalidates an element
/// id or a property; deleting an element resets its values in every
/// property of the graphs that held it. A decorator forwards, so it costs
/// what the wrapped graph costs unless its own header says otherwise.
class Graph : public Observable {
 public:
  Graph();
  ~Graph() override;

  // --- Structure ---------------------------------------------------------
  /// A new node; in a sub-graph it is also added to every ancestor.
  /// Amortised O(1) (times the sub-graph's depth).
  virtual node addNode() = 0;
  /// Adds count nodes; their ids are consecutive in a root graph.
  /// Amortised O(count).
  virtual void addNodes(unsigned int count, std::vector<node>* added = nullptr) = 0;
  /// Adds an existing node of the super graph to this sub-graph; amortised
  /// O(1). Nothing in a root graph.
  virtual void addNode(node n) = 0;
  /// A new edge from src to tgt; invalid when either end is not in this graph.
  /// Amortised O(1) (times the sub-graph's depth).
  virtual edge addEdge(node src, node tgt) = 0;
  /// Adds many edges at once, in order (much faster than one by one).
  /// O(k + n) for k edges; for a small k against n it falls back to k
  /// single additions.
  virtual void addEdges(const std::vector<std::pair<node, node>>& ends,
                        std::vector<edge>* added = nullptr) = 0;
  /// Adds an existing edge of the super graph (and its ends) to this
  /// sub-graph; amortised O(1). Nothing in a root graph.
  virtual void addEdge(edge e) = 0;
  /// Adds parents.size() nodes and, for every entry i whose parent p is not
  /// node::INVALID_ID, the edge from the p-th to the i-th of the new nodes:
  /// the bulk build of a tree read as a parent table. The edges go in grouped
  /// by parent, parents in table order, children in table order within a
  /// group. Any table is taken as it is: a self loop or a cycle gives those
  /// edges (TreeTest tells whether the result is a tree). Returns false, and
  /// adds nothing, when a parent is neither invalid nor an index of the
  /// table, or when the graph cannot hold the table (its ids, or a parent's
  /// children in a root graph, over the limits). Listeners get ADD_NODE for every node, then
  /// ADD_EDGE for every edge. added, when given, receives the new nodes in table order. O(count);
  /// in a root graph about the cost of building the plain arrays of the adjacency, and each node's
  /// out-edges cost no more than its record until a later edit changes them.
  virtual bool addTreeFromParents(const std::vector<unsigned int>& parents,
                                  std::vector<node>* added = nullptr);
  /// Deletes the node and its edges from this graph and its descendants; in
  /// a root graph the id becomes dead (never reused). Per incident edge the
  /// cost of delEdge, then O(s + p).
  virtual void delNode(node n) = 0;
  /// Deletes the edge from this graph and its descendants. In a root graph
  /// O(deg(source) + deg(target) + s + p); in a sub-graph O(s).
  virtual void delEdge(edge e) = 0;
  /// Room for count elements without reallocation; O(count).
  virtual void reserveNodes(unsigned int count) = 0;
  virtual void reserveEdges(unsigned int count) = 0;

  /// The ends of e; O(1) each.
  virtual node source(edge e) const = 0;
  virtual node target(edge e) const = 0;
  /// Source and target; both invalid for an unknown edge.
  virtual std::pair<node, node> ends(edge e) const = 0;
  /// The other end of e seen from n; invalid when n is not an end of e.
  virtual node opposite(edge e, node n) const = 0;
  /// ends(e) of each of count edges, into out (count pairs): a whole-graph
  /// pass makes one call for a block, not one per edge. The default asks
  /// ends() for each; a graph that answers ends() itself answers this too.
  virtual void endsOf(const edge* edges, std::size_t count, std::pair<node, node>* out) const;

  // --- Queries -------------------------------------------------------------
  // Creating an iterator is O(1); walking getNodes() / getEdges() costs the
  // root's id range (dead ids are skipped) or, in a sub-graph, its element
  // order with the holes deletions left (at most twice its size); walking
  // a node's in-, out- or in-out iterator costs deg(n) in the root graph
  // (a sub-graph skips the edges it does not hold). Counts are O(1), except
  // deg, indeg and outdeg of a sub-graph, O(deg(n)).
  virtual Graph* getRoot() const = 0;
  virtual Iterator<node>* getNodes() const = 0;
  virtual Iterator<node>* getInNodes(node n) const = 0;
  virtual Iterator<node>* getOutNodes(node n) const = 0;
  virtual Iterator<node>* getInOutNodes(node n) const = 0;
  virtual Iterator<edge>* getEdges() const = 0;
  virtual Iterator<edge>* getOutEdges(node n) const = 0;
  virtual Iterator<edge>* getInOutEdges(node n) const = 0;
  virtual Iterator<edge>* getInEdges(node n) const = 0;
  /// What getNodes() (getEdges()) yields, in its order, where the graph
  /// keeps exactly that in one vector (a view that lists its elements);
  /// null otherwise, and by default. A whole-graph pass reads it instead of
  /// stepping an iterator. Valid until the graph changes.
  virtual const std::vector<node>* nodeList() const;
  virtual const std::vector<edge>* edgeList() const;
  virtual unsigned int numberOfNodes() const = 0;
  virtual unsigned int numberOfEdges() const = 0;
  virtual unsigned int deg(node n) const = 0;
  virtual unsigned int indeg(node n) const = 0;
  virtual unsigned int outdeg(node n) const = 0;
  virtual bool isElement(node n) const = 0;
  virtual bool isElement(edge e) const = 0;
  /// The first edge (in a's edge order) from a to b, or either way when not
  /// directed; invalid when there is none. O(outdeg(a)), O(deg(a)) when not
  /// directed.
  virtual edge existEdge(node a, node b, bool directed = true) const = 0;

  /// The first node, in node order, without in-edges (through indeg); invalid if none.
  /// O(n) at worst: it walks getNodes() up to that node.
  virtual node getSource() const;
  /// The first node / edge of getNodes() / getEdges(); invalid when empty.
  /// O(1) unless many leading ids are dead.
  virtual node getOneNode() const;
  virtual edge getOneEdge() const;

  // --- Sub-graphs -----------------------------------------------------------
  /// A new, empty sub-graph owned by this graph; O(1).
  virtual Graph* addSubGraph(const std::string& name = "") = 0;
  /// The super graph; a root graph is its own super graph.
  virtual Graph* getSuperGraph() const = 0;
  virtual Iterator<Graph*>* getSubGraphs() const = 0;
  virtual unsigned int numberOfSubGraphs() const = 0;
  /// Deletes a direct sub-graph; its own sub-graphs move up to this graph.
  /// O(number of sub-graphs of both); invalidates every pointer to it and to
  /// its local properties.
  virtual void delSubGraph(Graph* subGraph) = 0;

  virtual std::string getName() const = 0;
  virtual void setName(const std::string& name) = 0;

  // --- Properties -----------------------------------------------------------
  // Look-ups by name are linear in the number of properties of this graph
  // and its ancestors (few, compared with elements).
  /// Whether this graph or an ancestor has a property of that name.
  virtual bool existProperty(const std::string& name) const = 0;
  virtual bool existLocalProperty(const std::string& name) const = 0;
  /// The property of that name, local or inherited; null when there is none.
  virtual PropertyInterface* getProperty(const std::string& name) const = 0;
  /// Registers prop under name; the graph owns it from then on. An existing
  /// local property of that name is deleted first (pointers to it dangle).
  virtual void addLocalProperty(const std::string& name, PropertyInterface* prop) = 0;
  /// Deletes the local property of that name, if any; pointers to it and
  /// references to its values dangle.
  virtual void delLocalProperty(const std::string& name) = 0;
  /// The names of the local properties, in creation order.
  virtual std::vector<std::string> getLocalPropertyNames() const = 0;
  /// The names of every property this graph sees, local ones first.
  virtual std::vector<std::string> getPropertyNames() const = 0;

  /// The existing property of that name and type, local or inherited; null
  /// when the name is taken by another type; otherwise a new local one.
  template <typename PropertyType>
  PropertyType* getProperty(const std::string& name);
  /// Like getProperty<T>, but looks at and creates local properties only.
  template <typename PropertyType>
  PropertyType* getLocalProperty(const std::string& name);

  // --- Attributes -----------------------------------------------------------
  virtual const DataSet& getAttributes() const = 0;
  virtual DataSet& getNonConstAttributes() = 0;
  template <typename T>
  bool getAttribute(const std::string& name, T& value) const {
    return getAttributes().get(name, value);
  }
  /// Stores the value; listeners get BEFORE_SET_ATTRIBUTE and AFTER_SET_ATTRIBUTE.
  /// Costs what DataSet::set costs.
  template <typename T>
  void setAttribute(const std::string& name, const T& value) {
    notifyBeforeSetAttribute(name);
    getNonConstAttributes().set(name, value);
    notifyAfterSetAttribute(name);
  }

  // --- Algorithms -----------------------------------------------------------
  /// Runs the registered property algorithm of that name on this graph into
  /// result. Returns false with a message for an unknown name, a result of
  /// the wrong type or bad parameters, leaving result as it was. Costs what
  /// the algorithm costs (the built-in ones are linear in the graph).
  bool applyPropertyAlgorithm(const std::string& algorithm, PropertyInterface* result,
                              std::string& errorMessage, PluginProgress* progress = nullptr,
                              DataSet* parameters = nullptr);

  // --- Kept shape -------------------------------------------------------------
  /// The shape of this graph as its last tidy layout found it (TreeShape.h),
  /// which the tree test, "Depth", "Dag Level", GraphLevels, getSource and
  /// SubtreeExtents read instead of sweeping the graph again. Null when none
  /// is kept, when a node or an edge was added or deleted since, and while
  /// observers are held (such a change may still be queued). O(1).
  std::shared_ptr<const TreeShape> keptShape() const;
  /// Keeps shape, made from a layout of this graph as it is now, in place of
  /// the one kept (null: none), until the graph's structure changes; its
  /// subtree boxes until a node value of a property they were drawn with
  /// changes. On the graph's thread; O(1).
  void keepShape(std::shared_ptr<TreeShape> shape);

 protected:
  void notifyBeforeSetAttribute(const std::string& name);
  void notifyAfterSetAttribute(const std::string& name);

 private:
  std::unique_ptr<ShapeKeeper> shapeKeeper;
};

/// A new, empty root graph owned by the caller.
Graph* newGraph();

}  // namespace vornis

#include <vornis/detail/GraphProperty.cxx>
