/*
 * Works out inner-node colours from the tips below them, then makes the legend's counts match what
 * is painted. The first pass walks the tree bottom-up, keeping for each node whether its tips
 * agree and on which colour. The second counts nodes by colour and rewrites the legend entries, so
 * it has to run after the first to include the clades painted there.
 */
#include "CladeColoring.h"

#include <vornis/ColorProperty.h>
#include <vornis/Graph.h>
#include <algorithm>
#include <vector>

#include "HumanUnits.h"

namespace vornis {

namespace {

// What a subtree's tips say: no tip yet, one colour, or several.
enum class Agreement : unsigned char { NONE, ONE, MIXED };

}  // namespace

unsigned CladeColoring::spread(const Graph* tree, ColorProperty* colours, const Color& none) {
  if (!tree || !colours || tree->numberOfNodes() == 0) return 0;
  const node root = tree->getSource();
  if (!root.isValid()) return 0;
  // Preorder with an explicit stack; backwards, children come before parents.
  std::vector<node> order, stack{root};
  order.reserve(tree->numberOfNodes());
  while (!stack.empty()) {
    const node n = stack.back();
    stack.pop_back();
    order.push_back(n);
    forEach(tree->getOutNodes(n), [&](node child) { stack.push_back(child); });
    // A cycle or a node reached twice would make the list outgrow the node count; leaving here
    // ends the walk before any colour is set.
    if (order.size() > tree->numberOfNodes()) return 0;  // not a tree
  }
  // The arrays are indexed by node id, so the largest id sizes them: ids 0, 4 and 9 need ten slots
  // for three nodes.
  unsigned bound = 0;
  for (node n : order) bound = std::max(bound, n.id + 1);
  std::vector<Agreement> agreement(bound, Agreement::NONE);
  std::vector<Color> agreed(bound);
  unsigned coloured = 0;
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const node n = *it;
    if (tree->outdeg(n) == 0) {
      const Color own = colours->getNodeValue(n);
      // An uncoloured tip is MIXED, not NONE: a parent skips NONE children, whereas MIXED carries
      // the disagreement up to every ancestor.
      agreement[n.id] = own == none ? Agreement::MIXED : Agreement::ONE;
      agreed[n.id] = own;
      continue;
    }
    Agreement state = Agreement::NONE;
    Color colour;
    forEach(tree->getOutNodes(n), [&](node child) {
      const Agreement c = agreement[child.id];
      if (state == Agreement::MIXED || c == Agreement::NONE) return;
      if (c == Agreement::MIXED || (state == Agreement::ONE && !(agreed[child.id] == colour))) {
        state = Agreement::MIXED;
        return;
      }
      state = Agreement::ONE;
      colour = agreed[child.id];
    });
    // Stored even when the node keeps a colour of its own, since ancestors are judged by tips
    // alone.
    agreement[n.id] = state;
    agreed[n.id] = colour;
    if (state == Agreement::ONE && colours->getNodeValue(n) == none) {
      colours->setNodeValue(n, colour);
      ++coloured;
    }
  }
  return coloured;
}

void CladeColoring::recount(GlLegend::Content& legend, const Graph* tree,
                            const ColorProperty* colours) {
  if (!tree || !colours || legend.entries.empty()) return;
  std::vector<std::size_t> painted(legend.entries.size(), 0);
  forEach(tree->getNodes(), [&](node n) {
    const Color c = colours->getNodeValue(n);
    for (std::size_t i = 0; i < legend.entries.size(); ++i)
      if (legend.entries[i].color == c) {
        ++painted[i];
        // When two entries share a colour, the first takes the whole count.
        break;
      }
  });
  std::vector<GlLegend::Entry> kept;
  for (std::size_t i = 0; i < legend.entries.size(); ++i) {
    GlLegend::Entry entry = legend.entries[i];
    // The last " (" is the one replaced, so a name with parentheses survives: "A (b) (21)" with 5
    // nodes painted becomes "A (b) (5)".
    const std::size_t open = entry.text.rfind(" (");
    if (open == std::string::npos || entry.text.back() != ')') {
      kept.push_back(entry);  // not a counted entry: left as it is
      continue;
    }
    if (painted[i] == 0) continue;
    entry.text = entry.text.substr(0, open) + " (" + HumanUnits::count(double(painted[i])) + ")";
    kept.push_back(entry);
  }
  legend.entries = std::move(kept);
}

}  // namespace vornis
