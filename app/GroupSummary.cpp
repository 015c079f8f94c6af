/*
 * Builds the text and the sums for a group node by walking its members in the user's tree. The
 * group itself exists in the shown tree, so its label comes from there, while labels, child counts
 * and totals of real nodes come from the user's tree and attributes. Each query checks for a group
 * first and answers with an empty value or NaN otherwise.
 */
#include "GroupSummary.h"

#include <vornis/DisplayTree.h>
#include <cmath>

#include "HumanUnits.h"
#include "TreeIndex.h"
#include "Viewer.h"

namespace vornis {

bool GroupSummary::isGroup(node n) const {
  const DisplayTree* display = viewer.display();
  return display && display->isGroup(n);
}

double GroupSummary::total(node group, const TreeAttributes::Attribute& attribute) const {
  if (!isGroup(group)) return std::nan("");
  double sum = 0;
  for (node member : viewer.display()->members(group)) {
    const double value = viewer.attributes().total(member, attribute);
    // One NaN would turn the whole sum into NaN; members without a finite value add nothing, so a
    // group of only such members totals 0.
    if (std::isfinite(value)) sum += value;
  }
  return sum;
}

unsigned GroupSummary::descendants(node group) const {
  if (!isGroup(group)) return 0;
  // Each member counts itself as well: members with 0 and 3 descendants give 1 + 4 = 5.
  unsigned below = 0;
  for (node member : viewer.display()->members(group))
    below += viewer.tree().descendants(member) + 1;
  return below;
}

std::string GroupSummary::figures(node group) const {
  if (!isGroup(group)) return std::string();
  const DisplayTree& display = *viewer.display();
  const TreeIndex& tree = viewer.tree();
  const node owner = display.groupOwner(group);
  std::string out = HumanUnits::count(double(display.members(group).size())) + " of the " +
                    HumanUnits::count(tree.children(owner)) + " children of " + tree.label(owner);
  if (const TreeAttributes::Attribute* weight = viewer.attributes().weight())
    out += ", " + TreeAttributes::shownNumber(total(group, *weight), *weight);
  const unsigned below = descendants(group);
  out += ", " + HumanUnits::count(below) + (below == 1 ? " descendant" : " descendants");
  return out;
}

std::string GroupSummary::line(node group) const {
  if (!isGroup(group)) return std::string();
  return viewer.shownTree().label(group) + " \u2014 " + figures(group);
}

}  // namespace vornis
