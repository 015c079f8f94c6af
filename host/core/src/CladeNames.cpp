#include <vornis/internal/CladeNames.h>

#include <vornis/BooleanProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vector>

#include "algorithms/GraphAccess.h"
#include "import/NumberText.h"

namespace vornis {

namespace {

std::string grouped(std::uint64_t count) {
  std::string digits = std::to_string(count);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

}  // namespace

std::string CladeNames::name(std::string_view firstTip, std::string_view lastTip,
                             std::uint64_t tips) {
  const std::string count = grouped(tips) + (tips == 1 ? " tip" : " tips");
  if (firstTip.empty() && lastTip.empty()) return count;
  if (tips == 1 || firstTip.empty() || lastTip.empty())
    return std::string(firstTip.empty() ? lastTip : firstTip) + ", " + count;
  return std::string(firstTip) + " \u2026 " + std::string(lastTip) + ", " + count;
}

unsigned CladeNames::apply(Graph* graph, bool numbersAreUnnamed) {
  if (!graph || graph->getRoot() != graph || graph->numberOfNodes() == 0) return 0;
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  if (!labels) return 0;
  const GraphAccess g(graph);
  const unsigned bound = g.size();
  // Most tables and folders name every node: one pass in id order finds
  // that without the walk, whose reads jump across the whole tree.
  auto unnamed = [&](unsigned at) {
    const std::string_view own = labels->getNodeView(g.toNode(at));
    double number;
    return own.empty() || (numbersAreUnnamed && parseNumberCell(own, number));
  };
  bool anyUnnamed = false;
  for (unsigned i = 0; i < bound && !anyUnnamed; ++i)
    anyUnnamed = g.has(i) && g.outdeg(i) > 0 && unnamed(i);
  if (!anyUnnamed) return 0;
  // Preorder from the one source, children in their order; a node reached
  // twice, or a second source, is no tree.
  std::vector<unsigned> preorder, stack;
  preorder.reserve(g.nodeCount());
  unsigned roots = 0;
  for (unsigned i = 0; i < bound; ++i)
    if (g.has(i) && g.indeg(i) == 0) {
      ++roots;
      stack.push_back(i);
    }
  if (roots != 1) return 0;
  std::vector<unsigned> firstTip(bound, node::INVALID_ID), lastTip(bound, node::INVALID_ID);
  std::vector<unsigned> children;
  while (!stack.empty()) {
    const unsigned at = stack.back();
    stack.pop_back();
    if (g.indeg(at) > 1) return 0;
    preorder.push_back(at);
    children.clear();
    g.forOut(at, [&](unsigned, unsigned child) { children.push_back(child); });
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    // The first and last child, kept until the children are done.
    if (!children.empty()) {
      firstTip[at] = children.front();
      lastTip[at] = children.back();
    }
  }
  if (preorder.size() != g.nodeCount()) return 0;
  // Children come after their parent: backwards, each parent's first and
  // last child already know their tips.
  std::vector<unsigned> tips(bound, 0);
  for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
    const unsigned at = *it;
    if (firstTip[at] == node::INVALID_ID) {
      firstTip[at] = lastTip[at] = at;
      tips[at] = 1;
    } else {
      firstTip[at] = firstTip[firstTip[at]];
      lastTip[at] = lastTip[lastTip[at]];
      g.forOut(at, [&](unsigned, unsigned child) { tips[at] += tips[child]; });
    }
  }
  BooleanProperty* marks = nullptr;
  unsigned named = 0;
  for (const unsigned at : preorder) {
    if (g.outdeg(at) == 0) continue;
    if (!unnamed(at)) continue;
    const node n = g.toNode(at);
    const std::string shown = name(labels->getNodeView(g.toNode(firstTip[at])),
                                   labels->getNodeView(g.toNode(lastTip[at])), tips[at]);
    labels->setNodeValue(n, shown);
    if (!marks) marks = graph->getProperty<BooleanProperty>(names::VIEW_CLADE_NAME);
    marks->setNodeValue(n, true);
    ++named;
  }
  return named;
}

}  // namespace vornis
