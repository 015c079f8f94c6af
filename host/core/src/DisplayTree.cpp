#include <vornis/BooleanProperty.h>
#include <vornis/ChildOrder.h>
#include <vornis/ColorProperty.h>
#include <vornis/DisplayTree.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "algorithms/GraphAccess.h"

namespace vornis {

namespace {

// The width, in nodes of its owner's row, that a first group's own row is
// drawn in: the tree of groups stays about this wide under the group.
constexpr double INTERIOR_SLOTS = 3.0;

// A keep so large that keep + 1 would overflow groups nothing anyway.
constexpr unsigned MAX_KEEP = std::numeric_limits<unsigned>::max() / 2;

// Whether the graph is a rooted tree (one node without in-edges, every
// other with one, all reached from it), tested by one breadth-first pass
// from the root; with below given, also the number of nodes below each
// node, by id: every node adds itself and its count to its parent, deepest
// first. One pass instead of the tree test and a second walk.
bool walkTree(const GraphAccess& g, std::vector<unsigned>* below) {
  unsigned root = node::INVALID_ID;
  for (unsigned i = 0; i < g.size(); ++i) {
    if (!g.has(i)) continue;
    const unsigned d = g.indeg(i);
    if (d > 1) return false;
    if (d == 0) {
      if (root != node::INVALID_ID) return false;
      root = i;
    }
  }
  if (root == node::INVALID_ID) return false;
  std::vector<unsigned> parent(g.size(), node::INVALID_ID), order;
  order.reserve(g.nodeCount());
  order.push_back(root);
  for (std::size_t head = 0; head < order.size(); ++head) {
    const unsigned v = order[head];
    g.forOut(v, [&](unsigned, unsigned child) {
      parent[child] = v;
      order.push_back(child);
    });
  }
  // With one in-edge a node is met at most once; a cycle apart from the
  // root is never met.
  if (order.size() != g.nodeCount()) return false;
  if (!below) return true;
  below->assign(g.size(), 0);
  for (std::size_t k = order.size(); k-- > 1;) {
    const unsigned v = order[k];
    (*below)[parent[v]] += (*below)[v] + 1;
  }
  return true;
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

// How one crowded node's children are shown: which it keeps, and the tree
// of groups that holds the others. Children are named by their place j
// among the node's children; a sequence of places is kept in rank order
// (heaviest first) until a group sorts the ones it shows into the user's
// order.
class DisplayTree::Split {
 public:
  Split(const Options& options, const StringProperty* labels, unsigned slots)
      : options(options), labels(labels), slots(slots) {}

  /// Starts on the children of one node.
  void reset(const std::vector<unsigned>& children) {
    kids = &children;
    width.assign(children.size(), -1.0);
    groupWidth = measuring() ? labelWidth(groupLabel(children.size())) : 0.0;
  }
  bool measuring() const { return bool(options.labelWidth) && options.labelRoom > 0; }

  /// Whether the places seq[from, to) can all be shown beside each other.
  bool fitsAll(const std::vector<unsigned>& seq, std::size_t from, std::size_t to) {
    if (to - from > slots) return false;
    if (!measuring()) return true;
    double sum = 0;
    for (std::size_t t = from; t < to; ++t)
      if ((sum += widthOf(seq[t])) > options.labelRoom) return false;
    return true;
  }
  /// How many of seq[from, to), heaviest first, can be shown beside
  /// groups more groups.
  std::size_t fit(const std::vector<unsigned>& seq, std::size_t from, std::size_t to,
                  std::size_t groups) {
    const std::size_t most = std::min(to - from, slots > groups ? slots - groups : 0);
    if (!measuring()) return most;
    double sum = double(groups) * groupWidth;
    std::size_t count = 0;
    while (count < most && (sum += widthOf(seq[from + count])) <= options.labelRoom) ++count;
    return count;
  }
  /// The most nested groups one group shows: half its row, and half the
  /// label room.
  std::size_t mostNested() const {
    std::size_t most = std::max<std::size_t>(1, slots / 2);
    if (measuring() && groupWidth > 0)
      most =
          std::min(most, std::max<std::size_t>(1, std::size_t(options.labelRoom / 2 / groupWidth)));
    return most;
  }

 private:
  double labelWidth(const std::string& text) const {
    const double w = options.labelWidth(text);
    return options.maxLabelWidth > 0 ? std::min(w, options.maxLabelWidth) : w;
  }
  double widthOf(unsigned place) {
    double& w = width[place];
    if (w < 0) w = labelWidth(labels ? labels->getNodeValue(node((*kids)[place])) : std::string());
    return w;
  }

  const Options& options;
  const StringProperty* labels;
  const std::size_t slots;
  const std::vector<unsigned>* kids = nullptr;
  std::vector<double> width;  // by place, measured when first asked (-1 before)
  double groupWidth = 0;      // of the widest group label of this node
};

// One pass over the nodes in id order writes the edges of the shown graph
// source by source, so that each source's out-list is one run of edge ids
// (the compact form of the bulk build): a plain node's children as they
// are; a crowded node's kept children in their order and then its group.
// The groups' own edges follow, group by group.
void DisplayTree::build(const Options& options) {
  const GraphAccess g(userGraph);
  const unsigned bound = g.size();
  const unsigned slots = kept + 1;
  const StringProperty* labels =
      userGraph->existProperty(names::VIEW_LABEL)
          ? dynamic_cast<const StringProperty*>(userGraph->getProperty(names::VIEW_LABEL))
          : nullptr;
  Split split(options, labels, slots);
  // A node with fewer children than the room holds labels of the widest
  // width is not crowded by its labels: only the others are measured.
  const double widest = options.maxLabelWidth > 0 ? options.maxLabelWidth : 1.0;
  std::vector<unsigned> crowded, kids, places;
  for (unsigned i = 0; i < bound; ++i) {
    if (!g.has(i)) continue;
    const unsigned degree = g.outdeg(i);
    bool tooMany = degree > slots;
    if (!tooMany && split.measuring() && degree > 1 && degree * widest > options.labelRoom) {
      kids.clear();
      g.forOut(i, [&](unsigned, unsigned child) { kids.push_back(child); });
      places.resize(kids.size());
      std::iota(places.begin(), places.end(), 0u);
      split.reset(kids);
      tooMany = !split.fitsAll(places, 0, places.size());
    }
    if (tooMany) crowded.push_back(i);
  }
  // The tree test only when something would be grouped; the descendants
  // (the ranking without a weight) come from the same walk.
  if (crowded.empty()) return;
  std::vector<unsigned> below;
  if (!walkTree(g, options.weight ? nullptr : &below)) return;
  // NaN weighs least: it is never chosen over a number.
  auto weightOf = [&](unsigned id) {
    if (!options.weight) return double(below[id]);
    const double w = options.weight(node(id));
    return std::isnan(w) ? -std::numeric_limits<double>::infinity() : w;
  };

  firstGroup = bound;
  std::vector<std::pair<node, node>> ends;
  ends.reserve(g.nodeCount() + crowded.size());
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
    const std::size_t m = kids.size();
    // Rank by weight, heaviest first; a stable sort keeps the user's order between equals.
    weights.resize(m);
    for (std::size_t j = 0; j < m; ++j) weights[j] = weightOf(kids[j]);
    places.resize(m);
    std::iota(places.begin(), places.end(), 0u);
    std::stable_sort(places.begin(), places.end(),
                     [&](unsigned a, unsigned b) { return weights[a] > weights[b]; });
    split.reset(kids);
    std::size_t keep = split.fit(places, 0, m, 1);
    if (m - keep < 2) keep = m - 2;  // no group of one
    std::sort(places.begin(), places.begin() + std::ptrdiff_t(keep));
    for (std::size_t t = 0; t < keep; ++t) ends.emplace_back(node(i), node(kids[places[t]]));
    // The others, in rank order, become the members of the first group;
    // each group in turn shows what fits and splits the rest.
    const unsigned base = static_cast<unsigned>(memberList.size());
    const unsigned first = static_cast<unsigned>(groups.size());
    ends.emplace_back(node(i), node(firstGroup + first));
    groups.push_back({i, i, base, base, base + unsigned(m - keep)});
    for (unsigned k = first; k < groups.size(); ++k) {
      // Local places: seq[t] is places[keep + t].
      const std::size_t from = keep + (groups[k].begin - base), to = keep + (groups[k].end - base);
      std::size_t shownCount, nested = 0;
      if (split.fitsAll(places, from, to)) {
        shownCount = to - from;
      } else {
        const std::size_t count = to - from, most = split.mostNested();
        for (nested = 1;; ++nested) {
          shownCount = split.fit(places, from, to, nested);
          const std::size_t rest = count - shownCount;
          if (nested >= most || (rest + nested - 1) / nested <= shownCount + nested) break;
        }
        if (count - shownCount < 2) shownCount = count - 2;  // no group of one
        nested = std::min(nested, (count - shownCount) / 2);
      }
      std::sort(places.begin() + std::ptrdiff_t(from),
                places.begin() + std::ptrdiff_t(from + shownCount));
      groups[k].shownEnd = groups[k].begin + unsigned(shownCount);
      if (nested == 0) continue;
      groups[k].firstNested = static_cast<unsigned>(groups.size());
      groups[k].nestedCount = static_cast<unsigned>(nested);
      const unsigned rest = groups[k].end - groups[k].shownEnd, parent = firstGroup + k;
      unsigned at = groups[k].shownEnd;
      for (unsigned q = 0; q < nested; ++q) {
        const unsigned size = rest / unsigned(nested) + (q < rest % unsigned(nested) ? 1 : 0);
        groups.push_back({i, parent, at, at, at + size});
        at += size;
      }
    }
    memberList.resize(base + (m - keep));
    for (std::size_t t = keep; t < m; ++t) memberList[base + (t - keep)] = node(kids[places[t]]);
  }
  // Each group's own members, then its nested groups.
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const Group& group = groups[k];
    const unsigned id = firstGroup + static_cast<unsigned>(k);
    for (unsigned at = group.begin; at < group.shownEnd; ++at)
      ends.emplace_back(node(id), memberList[at]);
    for (unsigned q = 0; q < group.nestedCount; ++q)
      ends.emplace_back(node(id), node(firstGroup + group.firstNested + q));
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
  shrinkInteriors();
}

// A group shows its own row at the size of its owner's row; a nested
// group's row is drawn smaller, so that it takes about the room its group
// has in the row above (its share of the enclosing group's row), and
// everything below a node drawn smaller is drawn as small. Then the tree
// of groups, however wide, takes about one row's width under its owner.
void DisplayTree::shrinkInteriors() {
  auto* sizes = own->getLocalProperty<SizeProperty>(names::VIEW_SIZE);
  if (!sizes) return;
  auto shownChildren = [&](const Group& group) {
    return double(group.shownEnd - group.begin) + double(group.nestedCount);
  };
  // How much smaller than itself each group draws its children: a first
  // group's row about INTERIOR_SLOTS nodes wide, a nested group's as wide
  // as its share of the row above.
  std::vector<float> factor(groups.size(), 1.f);
  for (std::size_t k = 0; k < groups.size(); ++k) {
    const Group& group = groups[k];
    double share = INTERIOR_SLOTS;
    if (group.parent != group.owner) {
      const Group& outer = groups[group.parent - firstGroup];
      share = shownChildren(outer) / double(outer.nestedCount);
    }
    factor[k] = float(std::min(1.0, share / std::max(1.0, shownChildren(group))));
  }
  // Only what lies under a group is drawn smaller: walk down from each
  // first group (a child of its owner), breadth first, a node taking its
  // parent's scale times the parent's factor when that is a group. A group
  // whose owner a walk has met is in that walk already; one walked before
  // the walk that meets its owner is walked again in it, with the scale
  // from the top, so the order of the walks does not change the result.
  const GraphAccess shown(own.get());
  std::vector<float> scale(shown.size(), 1.f);
  std::vector<char> met(shown.size(), 0);
  std::vector<unsigned> order, touched;
  for (std::size_t first = 0; first < groups.size(); ++first) {
    if (groups[first].parent != groups[first].owner || met[groups[first].owner]) continue;
    const unsigned start = firstGroup + static_cast<unsigned>(first);
    order.assign(1, start);
    for (std::size_t head = 0; head < order.size(); ++head) {
      const unsigned v = order[head];
      const unsigned k = groupIndex(node(v));
      const float childScale = scale[v] * (k == node::INVALID_ID ? 1.f : factor[k]);
      shown.forOut(v, [&](unsigned, unsigned child) {
        scale[child] = childScale;
        order.push_back(child);
        if (!met[child]) touched.push_back(child);
        met[child] = 1;
      });
    }
  }
  for (unsigned v : touched) {
    if (scale[v] >= 1.f) continue;
    const Size size = sizes->getNodeValue(node(v));
    sizes->setNodeValue(node(v), Size(size.getW() * scale[v], size.getH() * scale[v], size.getD()));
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
