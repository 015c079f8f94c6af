#include "TreeIndex.h"

#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/SubtreeTotals.h>
#include <vornis/TreeTest.h>
#include <algorithm>

namespace vornis {
namespace {

// The text attribute that holds the full path of a file-system tree's root.
constexpr const char* ROOT_PATH_ATTRIBUTE = "path";

// The first in-neighbour of n: its parent in a tree.
node firstInNode(const Graph* graph, node n) {
  Iterator<node>* in = graph->getInNodes(n);
  const node parent = in->hasNext() ? in->next() : node();
  delete in;
  return parent;
}

}  // namespace

TreeIndex::TreeIndex() = default;
TreeIndex::TreeIndex(TreeIndex&&) noexcept = default;
TreeIndex& TreeIndex::operator=(TreeIndex&&) noexcept = default;
TreeIndex::~TreeIndex() = default;

TreeIndex::TreeIndex(const Graph* graph) : graph(graph) {
  if (graph) subtreeTotals = std::make_unique<SubtreeTotals>(graph);
  if (!graph || graph->numberOfNodes() == 0) return;
  labels = dynamic_cast<const StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  rootNode = graph->getSource();
  if (!rootNode.isValid()) rootNode = graph->getOneNode();  // a cycle through every node
}

// The shape is looked at by the first query, so that a viewer that never
// asks (a script that only takes pictures) pays nothing.
bool TreeIndex::isTree() const {
  if (shape == Shape::UNKNOWN) {
    shape = graph && TreeTest::isTree(graph) ? Shape::TREE : Shape::OTHER;
    if (shape == Shape::OTHER && rootNode.isValid()) index();
  }
  return shape == Shape::TREE;
}

// Breadth first with a queue; each node is taken once, so a graph that is
// not a tree still ends. Then, deepest first, every node adds itself and its
// descendants to its parent.
void TreeIndex::index() const {
  unsigned maxId = 0;
  forEach(graph->getNodes(), [&](node n) { maxId = std::max(maxId, n.id); });
  std::vector<unsigned> parents(maxId + 1, node::INVALID_ID), depths(maxId + 1, node::INVALID_ID);
  belowCount.assign(maxId + 1, 0);
  std::vector<node> order{rootNode};
  depths[rootNode.id] = 0;
  for (size_t head = 0; head < order.size(); ++head) {
    const node current = order[head];
    forEach(graph->getOutNodes(current), [&](node child) {
      if (depths[child.id] != node::INVALID_ID) return;
      depths[child.id] = depths[current.id] + 1;
      parents[child.id] = current.id;
      order.push_back(child);
    });
  }
  for (size_t i = order.size(); i-- > 1;) {
    const node n = order[i];
    belowCount[parents[n.id]] += belowCount[n.id] + 1;
  }
  parentId = std::move(parents);
  depthOf = std::move(depths);
}

bool TreeIndex::contains(node n) const {
  if (isTree()) return graph->isElement(n);
  return n.id < depthOf.size() && depthOf[n.id] != node::INVALID_ID;
}

node TreeIndex::parent(node n) const {
  if (!contains(n)) return node();
  return isTree() ? firstInNode(graph, n) : node(parentId[n.id]);
}

unsigned TreeIndex::depth(node n) const {
  if (!isTree()) return depthOf[n.id];
  unsigned d = 0;
  for (node at = firstInNode(graph, n); at.isValid(); at = firstInNode(graph, at)) ++d;
  return d;
}

unsigned TreeIndex::children(node n) const {
  return contains(n) ? graph->outdeg(n) : 0;
}

unsigned TreeIndex::descendants(node n) const {
  if (!contains(n)) return 0;
  if (isTree()) return subtreeTotals->descendants(n);
  return belowCount[n.id];
}

std::string TreeIndex::label(node n) const {
  return labels && contains(n) ? labels->getNodeValue(n) : std::string();
}

std::vector<node> TreeIndex::path(node n) const {
  std::vector<node> nodes;
  if (!contains(n)) return nodes;
  for (node at = n; at.isValid(); at = parent(at)) nodes.push_back(at);
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

std::vector<std::string> TreeIndex::pathLabels(node n) const {
  std::vector<std::string> names;
  for (node at : path(n)) names.push_back(label(at));
  return names;
}

// The labels of a path that starts with the root's full path (its "path"
// text, as the ncdu and path-list importers keep it): the root's label,
// then the rest; path itself otherwise.
std::vector<std::string> TreeIndex::fromRootPath(const std::vector<std::string>& path) const {
  const auto* full =
      graph && rootNode.isValid() && graph->existProperty(ROOT_PATH_ATTRIBUTE)
          ? dynamic_cast<const StringProperty*>(graph->getProperty(ROOT_PATH_ATTRIBUTE))
          : nullptr;
  std::string prefix = full ? full->getNodeValue(rootNode) : std::string();
  if (prefix.empty() && label(rootNode) == "/") prefix = "/";  // a whole file system
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (prefix.empty() || path.empty() || path[0] == label(rootNode)) return path;
  std::string joined;
  for (size_t i = 0; i < path.size(); ++i) joined += (i ? "/" : "") + path[i];
  const bool under = joined.size() > prefix.size() &&
                     joined.compare(0, prefix.size(), prefix) == 0 &&
                     (prefix.back() == '/' || joined[prefix.size()] == '/');
  if (joined != prefix && !under) return path;
  std::vector<std::string> labels{label(rootNode)};
  size_t at = prefix.size();
  while (at < joined.size()) {
    const size_t slash = std::min(joined.find('/', at), joined.size());
    if (slash > at) labels.push_back(joined.substr(at, slash - at));
    at = slash + 1;
  }
  return labels;
}

node TreeIndex::find(const std::vector<std::string>& wanted, std::string& error) const {
  const std::vector<std::string> path = fromRootPath(wanted);
  if (path.empty() || !rootNode.isValid() || label(rootNode) != path[0]) {
    error =
        "the root is \"" + label(rootNode) + "\", not \"" + (path.empty() ? "" : path[0]) + "\"";
    return node();
  }
  node at = rootNode;
  for (size_t i = 1; i < path.size(); ++i) {
    node next;
    Iterator<node>* children = graph->getOutNodes(at);
    while (children->hasNext() && !next.isValid()) {
      const node child = children->next();
      // In a tree every out-neighbour is a child; elsewhere only the one
      // the breadth-first pass reached from here.
      if ((isTree() || parentId[child.id] == at.id) && label(child) == path[i]) next = child;
    }
    delete children;
    if (!next.isValid()) {
      error = "\"" + label(at) + "\" has no child \"" + path[i] + "\"";
      return node();
    }
    at = next;
  }
  return at;
}

node TreeIndex::commonAncestor(node a, node b) const {
  if (!contains(a) || !contains(b)) return node();
  unsigned da = depth(a), db = depth(b);
  for (; da > db; --da) a = parent(a);
  for (; db > da; --db) b = parent(b);
  while (a != b) a = parent(a), b = parent(b);
  return a;
}

}  // namespace vornis
