#include <vornis/BooleanProperty.h>
#include <vornis/ChildOrder.h>
#include <vornis/ColorProperty.h>
#include <vornis/DisplayTree.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/TreeTest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "algorithms/GraphAccess.h"

namespace vornis {

namespace {

// A keep so large that keep + 1 would overflow groups nothing anyway.
constexpr unsigned MAX_KEEP = std::numeric_limits<unsigned>::max() / 2;

// The number of nodes below each node, by id: one breadth-first pass from
// the root, then every node adds itself and its count to its parent,
// deepest first.
std::vector<unsigned> descendantCounts(const GraphAccess& g) {
  std::vector<unsigned> below(g.size(), 0), parent(g.size(), node::INVALID_ID);
  std::vector<unsigned> order;
  order.reserve(g.nodeCount());
  for (unsigned i = 0; i < g.size(); ++i)
    if (g.has(i) && g.indeg(i) == 0) order.push_back(i);
  for (std::size_t head = 0; head < order.size(); ++head) {
    const unsigned v = order[head];
    g.forOut(v, [&](unsigned, unsigned child) {
      parent[child] = v;
      order.push_back(child);
    });
  }
  for (std::size_t k = order.size(); k-- > 0;) {
    const unsigned v = order[k];
    if (parent[v] != node::INVALID_ID) below[parent[v]] += below[v] + 1;
  }
  return below;
}

// The user's property of that name and type copied into the same name of
// shown, node values by id (the ids are the same), edge values by default
// only (the edges are new). Nothing when the user has no such property.
template <typename P>
void copyNodeValues(const Graph* user, Graph* shown, const char* name) {
  if (!user->existProperty(name)) return;
  const auto* source = dynamic_cast<const P*>(user->getProperty(name));
  if (!source) return;
  P* target = shown->getLocalProperty<P>(name);
  if (!target) return;
  target->setAllEdgeValue(source->getEdgeDefaultValue());
  auto values = source->nodeStore();
  target->adoptNodeValues(std::move(values));
}

}  // namespace

std::string DisplayTree::groupLabel(std::size_t count) {
  return std::to_string(count) + " others";
}

DisplayTree::DisplayTree(Graph* user, const Options& options)
    : userGraph(user), kept(std::min(options.keep, MAX_KEEP)) {
  if (!user || kept == 0 || user->getRoot() != user) return;
  build(options);
}

DisplayTree::~DisplayTree() = default;

// One pass over the nodes in id order writes the edges of the shown graph
// source by source, so that each source's out-list is one run of edge ids
// (the compact form of the bulk build): a plain node's children as they
// are; a crowded node's kept children in their order and then its first
// group. The groups' own edges follow, group by group.
void DisplayTree::build(const Options& options) {
  const GraphAccess g(userGraph);
  const unsigned bound = g.size();
  const unsigned keep = kept;
  std::vector<unsigned> crowded;
  for (unsigned i = 0; i < bound; ++i)
    if (g.has(i) && g.outdeg(i) > keep + 1) crowded.push_back(i);
  // The tree test only when something would be grouped.
  if (crowded.empty() || !TreeTest::isTree(userGraph)) return;

  std::vector<unsigned> below;
  if (!options.weight) below = descendantCounts(g);
  // NaN weighs least: it is never chosen over a number.
  auto weightOf = [&](unsigned id) {
    if (!options.weight) return double(below[id]);
    const double w = options.weight(node(id));
    return std::isnan(w) ? -std::numeric_limits<double>::infinity() : w;
  };

  firstGroup = bound;
  std::vector<std::pair<node, node>> ends;
  ends.reserve(g.nodeCount() + crowded.size());
  std::vector<unsigned> kids, rank, level, levelStart;
  std::vector<double> weights;
  std::size_t next = 0;  // the next crowded node, in id order
  for (unsigned i = 0; i < bound; ++i) {
    if (!g.has(i)) continue;
    if (next == crowded.size() || crowded[next] != i) {
      g.forOut(i, [&](unsigned, unsigned child) { ends.emplace_back(node(i), node(child)); });
      continue;
    }
    ++next;
    kids.clear();
    g.forOut(i, [&](unsigned, unsigned child) { kids.push_back(child); });
    const unsigned m = static_cast<unsigned>(kids.size());
    // Rank by weight, heaviest first; a stable sort keeps the user's order between equals.
    weights.resize(m);
    for (unsigned j = 0; j < m; ++j) weights[j] = weightOf(kids[j]);
    rank.resize(m);
    std::iota(rank.begin(), rank.end(), 0u);
    std::stable_sort(rank.begin(), rank.end(),
                     [&](unsigned a, unsigned b) { return weights[a] > weights[b]; });
    // Group k (1 ..) holds the ranks from k * keep on; it shows keep of them
    // and a further group while more than keep + 1 remain.
    unsigned count = 1;
    while (m - std::size_t(count) * keep > std::size_t(keep) + 1) ++count;
    level.resize(m);
    for (unsigned r = 0; r < m; ++r) level[rank[r]] = std::min(r / keep, count);
    // The members of each level in the user's order: a counting sort by level.
    levelStart.assign(count + 2, 0);
    for (unsigned j = 0; j < m; ++j) ++levelStart[level[j] + 1];
    for (unsigned k = 1; k <= count + 1; ++k) levelStart[k] += levelStart[k - 1];
    // Level 0 holds the keep kept children; the members of the groups take
    // the positions from keep on, in level order.
    const unsigned base = static_cast<unsigned>(memberList.size());
    memberList.resize(base + m - keep);
    for (unsigned j = 0; j < m; ++j) {
      const unsigned at = levelStart[level[j]]++;
      if (level[j] == 0)
        ends.emplace_back(node(i), node(kids[j]));
      else
        memberList[base + at - keep] = node(kids[j]);
    }
    // levelStart[k] now ends level k, so level k (1 ..) begins at levelStart[k - 1].
    const unsigned firstOwn = firstGroup + static_cast<unsigned>(groups.size());
    ends.emplace_back(node(i), node(firstOwn));
    for (unsigned k = 1; k <= count; ++k)
      groups.push_back(
          {i, k == 1 ? i : firstOwn + k - 2, base + levelStart[k - 1] - keep, base + m - keep});
  }
  // Each group's own level, then the group after it.
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const Group& group = groups[k];
    const unsigned id = firstGroup + static_cast<unsigned>(k);
    const bool nested = k + 1 < groups.size() && groups[k + 1].parent == id;
    const unsigned shownEnd = nested ? groups[k + 1].begin : group.end;
    for (unsigned at = group.begin; at < shownEnd; ++at)
      ends.emplace_back(node(id), memberList[at]);
    if (nested) ends.emplace_back(node(id), node(id + 1));
  }

  own.reset(newGraph());
  own->addNodes(bound + static_cast<unsigned>(groups.size()));
  for (unsigned i = 0; i < bound; ++i)
    if (!g.has(i)) own->delNode(node(i));
  own->addEdges(ends);
  std::vector<std::pair<node, node>>().swap(ends);
  copyViewProperties();
}

// Every user node's place among its siblings in the user's order is its
// key; the group nodes have none, which puts them after every other.
void DisplayTree::followOrder() {
  if (!own) return;
  const GraphAccess g(userGraph);
  std::vector<double> place(g.size(), 0.0);
  for (unsigned i = 0; i < g.size(); ++i) {
    if (!g.has(i)) continue;
    double k = 0;
    g.forOut(i, [&](unsigned, unsigned child) { place[child] = k++; });
  }
  ChildOrder::sortByKey(own.get(), place);
}

void DisplayTree::copyViewProperties() {
  if (!own) return;
  copyNodeValues<StringProperty>(userGraph, own.get(), names::VIEW_LABEL);
  copyNodeValues<ColorProperty>(userGraph, own.get(), names::VIEW_COLOR);
  copyNodeValues<ColorProperty>(userGraph, own.get(), names::VIEW_BORDER_COLOR);
  copyNodeValues<SizeProperty>(userGraph, own.get(), names::VIEW_SIZE);
  auto* labels = own->getLocalProperty<StringProperty>(names::VIEW_LABEL);
  auto* flags = own->getLocalProperty<BooleanProperty>(names::VIEW_GROUP);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const node group(firstGroup + static_cast<unsigned>(k));
    if (labels) labels->setNodeValue(group, groupLabel(groups[k].end - groups[k].begin));
    if (flags) flags->setNodeValue(group, true);
  }
}

node DisplayTree::userNode(node shownNode) const {
  if (isGroup(shownNode) || !userGraph || !userGraph->isElement(shownNode)) return node();
  return shownNode;
}

node DisplayTree::groupOwner(node group) const {
  const unsigned k = groupIndex(group);
  return k == node::INVALID_ID ? node() : node(groups[k].owner);
}

DisplayTree::Members DisplayTree::members(node group) const {
  const unsigned k = groupIndex(group);
  if (k == node::INVALID_ID) return {};
  return {memberList.data() + groups[k].begin, groups[k].end - groups[k].begin};
}

node DisplayTree::shownChildHolding(node userNode, node shownParent) const {
  const Graph* graph = shown();
  if (!graph || !userGraph || !userGraph->isElement(userNode) || !graph->isElement(shownParent))
    return node();
  // Up from the user's node through the groups holding it, to shownParent.
  node at = userNode;
  for (;;) {
    Iterator<node>* in = graph->getInNodes(at);
    const node parent = in->hasNext() ? in->next() : node();
    delete in;
    if (parent == shownParent) return at;
    if (!isGroup(parent)) return node();
    at = parent;
  }
}

}  // namespace vornis
