/*
 * Builds a case-folded index of node labels and answers queries on it. Both constructors give each
 * node a position through add(), and the vectors parallel to nodes are read by that position.
 * Queries pass through the same fold() as the labels, so findAll() can compare plain bytes; its
 * ascending positions are what find(), ranked() and the subtree counts start from. below()
 * searches by halving and so needs that ascending order, which the results of ranked() and
 * inUserOrder() need not have.
 */
#include "NodeSearch.h"

#include <vornis/BooleanProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <QString>
#include <algorithm>
#include <cstring>

namespace vornis {

namespace {

// The preorder number of each node id of a tree walked from its source,
// children in the graph's order; node::INVALID_ID for an id not reached.
std::vector<unsigned> preorder(const Graph* tree, std::size_t ids) {
  std::vector<unsigned> number(ids, node::INVALID_ID);
  node root = tree->getSource();
  if (!root.isValid()) return number;
  std::vector<node> stack{root}, children;
  unsigned next = 0;
  while (!stack.empty()) {
    const node at = stack.back();
    stack.pop_back();
    // The walked tree may hold ids beyond the caller's table, and a node with several parents may
    // be on the stack more than once; both are skipped.
    if (at.id >= ids || number[at.id] != node::INVALID_ID) continue;
    number[at.id] = next++;
    children.clear();
    forEach(tree->getOutNodes(at), [&](node child) { children.push_back(child); });
    // Pushed in reverse, so that the first child is on top of the stack and is numbered next.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return number;
}

}  // namespace

NodeSearch::NodeSearch(const Graph* graph, const Graph* order) {
  if (!graph || graph->numberOfNodes() == 0) return;
  auto* labels = dynamic_cast<const StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  const auto* groups =
      graph->existProperty(names::VIEW_GROUP)
          ? dynamic_cast<const BooleanProperty*>(graph->getProperty(names::VIEW_GROUP))
          : nullptr;
  // A clade's shown name ("Homo … Pan, 12 tips") is no name of the data's.
  const auto* clades =
      graph->existProperty(names::VIEW_CLADE_NAME)
          ? dynamic_cast<const BooleanProperty*>(graph->getProperty(names::VIEW_CLADE_NAME))
          : nullptr;
  const unsigned count = graph->numberOfNodes();
  nodes.reserve(count);
  starts.reserve(count);
  depths.reserve(count);
  ends.reserve(count);
  unsigned maxId = 0;
  forEach(graph->getNodes(), [&](node n) { maxId = std::max(maxId, n.id); });
  // Sized by the largest id rather than the node count, as ids may have gaps: ids 2 and 7 need 8
  // slots.
  byId.assign(std::size_t(maxId) + 1, node::INVALID_ID);
  auto label = [&](node n) {
    // An empty label leaves just its '\0' in the buffer, and findAll() refuses needles that are
    // empty or contain one.
    if (groups && groups->getNodeValue(n)) return std::string_view();  // never matches
    if (clades && clades->getNodeValue(n)) return std::string_view();
    return labels ? labels->getNodeView(n) : std::string_view();
  };
  // Depth first with an explicit stack; a position's subtree ends where the
  // walk is when the node is popped for the last time.
  struct Pending {
    node n;
    unsigned depth;
    bool leaving;
  };
  std::vector<Pending> stack;
  std::vector<node> children;
  auto walkFrom = [&](node start) {
    stack.push_back({start, 0, false});
    while (!stack.empty()) {
      const Pending at = stack.back();
      stack.pop_back();
      if (at.leaving) {
        ends[byId[at.n.id]] = static_cast<unsigned>(nodes.size());
        continue;
      }
      if (byId[at.n.id] != node::INVALID_ID) continue;  // reached before (not a tree)
      // Taken before add() lengthens nodes, so that it is this node's own index.
      byId[at.n.id] = static_cast<unsigned>(nodes.size());
      add(at.n, label(at.n), at.depth);
      // Pushed below the children, so it is popped once they are all done, when nodes.size() is
      // one past the last descendant. A root with two leaves takes positions 0, 1 and 2, and their
      // ends become 3, 2 and 3.
      stack.push_back({at.n, at.depth, true});
      children.clear();
      forEach(graph->getOutNodes(at.n), [&](node child) { children.push_back(child); });
      // A group's members are its owner's children: at the group's own depth,
      // so that depths are the user's tree's however the groups nest.
      const bool group = groups && groups->getNodeValue(at.n);
      const unsigned below = group ? at.depth : at.depth + 1;
      // This test only saves pushes: a node can still be pushed twice before its first visit,
      // which the check after popping catches.
      for (auto child = children.rbegin(); child != children.rend(); ++child)
        if (byId[child->id] == node::INVALID_ID) stack.push_back({*child, below, false});
    }
  };
  node root = graph->getSource();
  // A graph where every node has a parent, such as a cycle, has no source; any node then serves as
  // the start.
  if (!root.isValid()) root = graph->getOneNode();
  walkFrom(root);
  forEach(graph->getNodes(), [&](node n) {
    if (byId[n.id] == node::INVALID_ID) walkFrom(n);
  });
  if (order && order != graph) {
    // Nodes the user's tree lacks (groups) or does not reach rank after the others.
    const std::vector<unsigned> number = preorder(order, byId.size());
    ranks.resize(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      const unsigned n = number[nodes[i].id];
      // Adding i keeps these ranks distinct and in index order: with 5 nodes, one at position 3
      // gets rank 8.
      ranks[i] = n == node::INVALID_ID ? static_cast<unsigned>(nodes.size() + i) : n;
    }
  }
}

NodeSearch::NodeSearch(const std::vector<std::string>& labels) {
  nodes.reserve(labels.size());
  starts.reserve(labels.size());
  byId.reserve(labels.size());
  for (size_t i = 0; i < labels.size(); ++i) {
    byId.push_back(static_cast<unsigned>(i));
    add(node(static_cast<unsigned>(i)), labels[i], 0);
    // In a flat list each subtree is the node alone, so it ends one position further on.
    ends.back() = static_cast<unsigned>(i + 1);
  }
}

// Appends one entry to each parallel vector, apart from ranks. The start is noted before the
// buffer grows, and the end is a placeholder the caller must set once the subtree is complete.
void NodeSearch::add(node n, std::string_view label, unsigned depth) {
  starts.push_back(folded.size());
  nodes.push_back(n);
  depths.push_back(depth);
  ends.push_back(0);
  folded += fold(label);
  folded += '\0';
}

std::string NodeSearch::fold(std::string_view text) {
  // Pure ASCII text skips the conversion to QString and back. Folding other text can change its
  // length in bytes, which is why starts holds offsets into the folded buffer.
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) {
    const QString wide = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    return wide.toCaseFolded().toStdString();
  }
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

std::vector<unsigned> NodeSearch::findAll(const std::string& text) const {
  std::vector<unsigned> matches;
  const std::string needle = fold(text);
  // A '\0' in the query could match across two labels; no label is typed with one.
  if (needle.empty() || needle.find('\0') != std::string::npos) return matches;
  const char* const begin = folded.data();
  const char* const end = begin + folded.size();
  const char* from = begin;
  size_t label = 0;
  while (from < end) {
    const void* hit = memmem(from, static_cast<size_t>(end - from), needle.data(), needle.size());
    if (!hit) break;
    // With labels starting at 0, 4 and 9, a hit at 5 makes upper_bound point to the 9 at index 2,
    // and one less is label 1. Hits only move forward, so the search can begin at the previous
    // label.
    const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - begin);
    // The label holding the hit: the last one starting at or before it.
    label =
        static_cast<size_t>(std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(label),
                                             starts.end(), at) -
                            starts.begin()) -
        1;
    matches.push_back(static_cast<unsigned>(label));
    // Each node counts once: go on after the end of its label.
    from = label + 1 < starts.size() ? begin + starts[label + 1] : end;
  }
  return matches;
}

NodeSearch::Result NodeSearch::find(const std::string& text, unsigned limit) const {
  Result result;
  const std::vector<unsigned> matches = findAll(text);
  result.count = static_cast<unsigned>(matches.size());
  for (size_t i = 0; i < matches.size() && i < limit; ++i)
    result.first.push_back(nodes[matches[i]]);
  return result;
}

std::vector<unsigned> NodeSearch::ranked(const std::vector<unsigned>& matches,
                                         const std::string& text, unsigned limit) const {
  const std::string needle = fold(text);
  // Kind 0: the whole label; 1: its start; 2: anywhere in it.
  struct Key {
    unsigned kind, depth, rank, position;
    bool operator<(const Key& other) const {
      if (kind != other.kind) return kind < other.kind;
      if (depth != other.depth) return depth < other.depth;
      return rank < other.rank;
    }
  };
  std::vector<Key> keys;
  keys.reserve(matches.size());
  for (unsigned position : matches) {
    // The '\0' after each label stops strncmp at its end. The byte after the needle is read only
    // once the prefix has matched, so it lies within the label or is its terminator. For "pan",
    // the label "pan" is kind 0, "panama" 1 and "japan" 2.
    const char* label = folded.data() + starts[position];
    const bool prefix = std::strncmp(label, needle.c_str(), needle.size()) == 0;
    const bool whole = prefix && label[needle.size()] == '\0';
    const unsigned rank = ranks.empty() ? position : ranks[position];
    keys.push_back({whole ? 0u : prefix ? 1u : 2u, depths[position], rank, position});
  }
  // partial_sort needs a middle within the range, so a limit above the number of matches is cut to
  // it.
  const size_t kept = std::min<size_t>(limit, keys.size());
  std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(kept), keys.end());
  std::vector<unsigned> best;
  best.reserve(kept);
  for (size_t i = 0; i < kept; ++i) best.push_back(keys[i].position);
  return best;
}

std::vector<unsigned> NodeSearch::inUserOrder(std::vector<unsigned> matches) const {
  if (!ranks.empty())
    std::sort(matches.begin(), matches.end(),
              [this](unsigned a, unsigned b) { return ranks[a] < ranks[b]; });
  return matches;
}

unsigned NodeSearch::positionOf(node n) const {
  return n.isValid() && n.id < byId.size() ? byId[n.id] : node::INVALID_ID;
}

std::pair<std::size_t, std::size_t> NodeSearch::below(const std::vector<unsigned>& matches,
                                                      node n) const {
  const unsigned at = positionOf(n);
  if (at == node::INVALID_ID) return {0, 0};
  // A subtree is the run of positions from its node up to, but without, its end. With matches 1,
  // 3, 5, 9 and a node at 3 whose subtree ends at 7, the result is {1, 3}: two matches.
  const auto first = std::lower_bound(matches.begin(), matches.end(), at);
  const auto last = std::lower_bound(first, matches.end(), ends[at]);
  return {static_cast<std::size_t>(first - matches.begin()),
          static_cast<std::size_t>(last - matches.begin())};
}

unsigned NodeSearch::countBelow(const std::vector<unsigned>& matches, node n) const {
  const auto [first, last] = below(matches, n);
  return static_cast<unsigned>(last - first);
}

std::vector<unsigned> NodeSearch::countPerLevel(const std::vector<unsigned>& matches,
                                                node n) const {
  std::vector<unsigned> levels;
  const auto [first, last] = below(matches, n);
  // This also catches a node that is not indexed, for which below() gives {0, 0}, before its
  // position is used to read depths.
  if (first == last) return levels;
  const unsigned top = depths[positionOf(n)];
  for (std::size_t i = first; i < last; ++i) {
    // No depth in the subtree is less than its top's, so this cannot wrap. Matches at depths 2 and
    // 4 under a top at 2 give the levels 1, 0, 1. When n is a group, its direct members share its
    // depth and count at level 0.
    const unsigned level = depths[matches[i]] - top;
    if (levels.size() <= level) levels.resize(level + 1, 0);
    ++levels[level];
  }
  return levels;
}

}  // namespace vornis
