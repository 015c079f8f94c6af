#include "TreeIndex.h"

#include <vornis/Graph.h>
#include <vornis/StringProperty.h>
#include <algorithm>

namespace vornis {
namespace {

constexpr unsigned NONE = node().id;

}  // namespace

TreeIndex::TreeIndex(const Graph* graph) : graph(graph) {
  if (!graph || graph->numberOfNodes() == 0) return;
  labels = dynamic_cast<const StringProperty*>(graph->getProperty("viewLabel"));
  rootNode = graph->getSource();
  if (!rootNode.isValid()) rootNode = graph->getOneNode();  // a cycle through every node
  unsigned maxId = 0;
  forEach(graph->getNodes(), [&](node n) { maxId = std::max(maxId, n.id); });
  parentId.assign(maxId + 1, NONE);
  depthOf.assign(maxId + 1, NONE);
  belowCount.assign(maxId + 1, 0);

  // Breadth first with a queue; each node is taken once, so a graph that is
  // not a tree still ends.
  std::vector<node> order{rootNode};
  depthOf[rootNode.id] = 0;
  for (size_t head = 0; head < order.size(); ++head) {
    const node current = order[head];
    forEach(graph->getOutNodes(current), [&](node child) {
      if (depthOf[child.id] != NONE) return;
      depthOf[child.id] = depthOf[current.id] + 1;
      parentId[child.id] = current.id;
      order.push_back(child);
    });
  }
  // Deepest first, every node adds itself and its descendants to its parent.
  for (size_t i = order.size(); i-- > 1;) {
    const node n = order[i];
    belowCount[parentId[n.id]] += belowCount[n.id] + 1;
  }
}

bool TreeIndex::contains(node n) const {
  return n.id < depthOf.size() && depthOf[n.id] != NONE;
}

node TreeIndex::parent(node n) const {
  return contains(n) ? node(parentId[n.id]) : node();
}

unsigned TreeIndex::children(node n) const {
  return contains(n) ? graph->outdeg(n) : 0;
}

unsigned TreeIndex::descendants(node n) const {
  return contains(n) ? belowCount[n.id] : 0;
}

std::string TreeIndex::label(node n) const {
  return labels && contains(n) ? labels->getNodeValue(n) : std::string();
}

std::vector<node> TreeIndex::path(node n) const {
  std::vector<node> nodes;
  if (!contains(n)) return nodes;
  nodes.reserve(depthOf[n.id] + 1);
  for (node at = n; at.isValid(); at = parent(at)) nodes.push_back(at);
  std::reverse(nodes.begin(), nodes.end());
  return nodes;
}

std::vector<std::string> TreeIndex::pathLabels(node n) const {
  std::vector<std::string> names;
  for (node at : path(n)) names.push_back(label(at));
  return names;
}

node TreeIndex::find(const std::vector<std::string>& path, std::string& error) const {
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
      if (parentId[child.id] == at.id && label(child) == path[i]) next = child;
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
  while (depthOf[a.id] > depthOf[b.id]) a = parent(a);
  while (depthOf[b.id] > depthOf[a.id]) b = parent(b);
  while (a != b) a = parent(a), b = parent(b);
  return a;
}

}  // namespace vornis
