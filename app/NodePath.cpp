/*
 * Turns a node into labels with occurrence numbers and back. of() counts the equally named
 * siblings ahead of each step in the graph's child order, and resolve() counts through that same
 * order to find the sibling again. Both must therefore pass over the same children: those whose
 * parent in the tree is another node are left out on either side.
 */
#include "NodePath.h"

#include <vornis/Graph.h>

#include "TreeIndex.h"

namespace vornis {

NodePath NodePath::of(const Graph* graph, const TreeIndex& tree, node n) {
  NodePath path;
  if (!graph) return path;
  const std::vector<node> nodes = tree.path(n);
  for (size_t i = 0; i < nodes.size(); ++i) {
    Step step{tree.label(nodes[i]), 0};
    if (i > 0) {
      Iterator<node>* siblings = graph->getOutNodes(nodes[i - 1]);
      while (siblings->hasNext()) {
        const node sibling = siblings->next();
        if (sibling == nodes[i]) break;
        // For siblings a, b, a, the second a gets occurrence 1 and the others keep 0.
        if (tree.parent(sibling) == nodes[i - 1] && tree.label(sibling) == step.label)
          ++step.occurrence;
      }
      delete siblings;
    }
    path.steps.push_back(std::move(step));
  }
  return path;
}

NodePath NodePath::ofLabels(const std::vector<std::string>& labels) {
  NodePath path;
  for (const std::string& label : labels) path.steps.push_back({label, 0});
  return path;
}

node NodePath::resolve(const Graph* graph, const TreeIndex& tree, bool* exact) const {
  if (exact) *exact = false;
  const node root = tree.root();
  if (!graph || steps.empty() || !root.isValid()) return node();
  if (tree.label(root) != steps[0].label) return root;
  node at = root;
  for (size_t i = 1; i < steps.size(); ++i) {
    node next;
    unsigned seen = 0;
    Iterator<node>* children = graph->getOutNodes(at);
    while (children->hasNext() && !next.isValid()) {
      const node child = children->next();
      if (tree.parent(child) != at || tree.label(child) != steps[i].label) continue;
      // seen grows only on children with the wanted label: for occurrence 1 the first compares 0
      // and is passed over, the second compares 1 and is taken.
      if (seen++ == steps[i].occurrence) next = child;
    }
    delete children;
    if (!next.isValid()) return at;
    at = next;
  }
  if (exact) *exact = true;
  return at;
}

std::vector<std::string> NodePath::labels() const {
  std::vector<std::string> names;
  names.reserve(steps.size());
  for (const Step& step : steps) names.push_back(step.label);
  return names;
}

}  // namespace vornis
