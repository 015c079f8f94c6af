#pragma once
#include <vornis/Node.h>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vornis {

class Graph;

/// The tree a view shows for a user's tree, where crowded nodes have their
/// smallest children gathered into "K others" groups.
///
/// A node is crowded when it has more than keep + 1 children, or (with a
/// label measure) when its children's labels do not fit the label room
/// together. It keeps its heaviest children, as many as fit (at most keep,
/// their labels and the group's within the room), in their own order, and
/// gets one more child, placed last: a group node labelled "K others" (K
/// the number of children it holds) whose members are the others. Heavier
/// means a larger weight (a subtree total such as a folder's size) when one
/// is given, else more descendants; between equals the earlier child in the
/// user's order is kept. No group of a single node is made.
///
/// A group that cannot show all its members readably shows the heaviest of
/// them, as many as fit beside its nested groups, and splits the rest, by
/// weight, into a few nested groups of about equal counts (the heavier ones
/// in the first), each split again while it is crowded. So the groups form
/// a balanced tree: every member is a few clicks away (depth about the
/// logarithm of the count to the base of the groups per row), never a
/// chain of one group per row.
///
/// The user's graph is never changed. When no node is crowded, or the
/// graph is not a tree, shown() is the user's graph itself and nothing is
/// copied. Otherwise shown() is a new root graph owned here: the user's
/// nodes under their own ids (a node id means the same node in both
/// graphs; ids the user's graph lost stay dead), then the group nodes
/// under the ids after them; every edge is new. It carries copies of the
/// user's view properties ("viewLabel", "viewColor", "viewBorderColor",
/// "viewSize"), the groups' labels in "viewLabel", and the BooleanProperty
/// "viewGroup", true on the group nodes only. A nested group's row is drawn
/// smaller ("viewSize" scaled down), about as wide as its group's share of
/// the row above, and so is everything under it: the whole tree of groups
/// takes about one row's width under its owner.
///
/// Costs: building is O(n) plus, for each crowded node of c children,
/// O(c log c) to rank them and a measure of the labels it keeps (with a
/// measure, the labels of a node with more children than the room holds
/// labels of the widest width are summed until they overflow); with no
/// crowded node it is one pass over the nodes' degrees (plus the tree
/// test). The shown graph costs about what the user's structure and labels
/// cost. Queries are O(1) unless said. The tree is a snapshot: a later
/// change of the user's graph is not followed (make a new one).
class DisplayTree {
 public:
  /// Subtree totals by user node; empty: descendants count.
  using Weight = std::function<double(node)>;
  /// The pixels a label of that text takes on a line it shares with
  /// others (its gap to the next included).
  using LabelWidth = std::function<double(const std::string&)>;
  struct Options {
    /// Children shown at most (a group counts as one more); 0 groups nothing.
    unsigned keep = 0;
    Weight weight;
    /// With a measure, a node shows only the children whose labels fit
    /// labelRoom together (the groups' labels included); a label is taken
    /// as at most maxLabelWidth wide (the longest the view shows before
    /// eliding it). Empty: the keep alone decides.
    LabelWidth labelWidth;
    double labelRoom = 0;
    double maxLabelWidth = 0;
  };

  /// The user's nodes a group holds (its nested groups' members included):
  /// the ones it shows, in the user's order, then each nested group's
  /// members in turn, in the same form.
  struct Members {
    const node* first = nullptr;
    std::size_t count = 0;
    const node* begin() const { return first; }
    const node* end() const { return first + count; }
    std::size_t size() const { return count; }
  };

  /// The label of a group of count nodes: "K others".
  static std::string groupLabel(std::size_t count);

  /// Derives the tree shown for user (which must outlive it); null shows nothing.
  DisplayTree(Graph* user, const Options& options);
  ~DisplayTree();
  DisplayTree(const DisplayTree&) = delete;
  DisplayTree& operator=(const DisplayTree&) = delete;

  Graph* user() const { return userGraph; }
  /// The graph to show: the user's own when nothing is grouped.
  Graph* shown() const { return own ? own.get() : userGraph; }
  /// Whether shown() is a graph of its own (some node is grouped).
  bool grouping() const { return own != nullptr; }
  /// The most children a node shows before grouping (fewer where their
  /// labels do not fit the room).
  unsigned keep() const { return kept; }
  /// The number of group nodes.
  std::size_t groupCount() const { return groups.size(); }

  /// The k-th group node (k below groupCount()), in id order.
  node groupAt(std::size_t k) const { return node(firstGroup + static_cast<unsigned>(k)); }
  /// Whether n is a group node of shown().
  bool isGroup(node n) const { return groupIndex(n) != node::INVALID_ID; }
  /// The user's node that a node of shown() is; invalid for a group (and
  /// for a node of neither graph).
  node userNode(node shownNode) const;
  /// The user's node whose children a group holds; invalid for another node.
  node groupOwner(node group) const;
  /// The user's nodes a group holds; empty for another node.
  Members members(node group) const;
  /// The child of shownParent in shown() that is userNode or a group that
  /// holds it (at that level); invalid when userNode is not below
  /// shownParent's children. O(the number of groups between them).
  node shownChildHolding(node userNode, node shownParent) const;

  /// Puts the children of every node of shown() in the order the user's
  /// graph has now (after its children were sorted), the groups last; the
  /// same children stay kept and grouped. Nothing to do without grouping.
  /// O(n) plus the sort of each node's children (see ChildOrder).
  void followOrder();
  /// Copies the view properties of the user's graph into shown() again
  /// (after the user's colours changed, say); the groups keep their own
  /// values. Nothing to do without grouping. O(n).
  void copyViewProperties();

 private:
  struct Group {
    unsigned owner;     // the user's node whose children it holds
    unsigned parent;    // its parent in shown(): the owner or the enclosing group
    unsigned begin;     // its members: memberList[begin, end), the ones it
    unsigned shownEnd;  // shows in [begin, shownEnd), then its nested groups'
    unsigned end;
    unsigned firstNested = 0;  // its nested groups: groups[firstNested, + nestedCount)
    unsigned nestedCount = 0;
  };
  class Split;

  unsigned groupIndex(node n) const {
    return own && n.id >= firstGroup && n.id - firstGroup < groups.size() ? n.id - firstGroup
                                                                          : node::INVALID_ID;
  }
  void build(const Options& options);
  void shrinkInteriors();

  Graph* userGraph;
  std::unique_ptr<Graph> own;
  unsigned kept = 0;
  unsigned firstGroup = 0;  // the id of the first group node
  std::vector<Group> groups;
  std::vector<node> memberList;
};

}  // namespace vornis
