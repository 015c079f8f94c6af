#pragma once
#include <vornis/Node.h>
#include <string>

#include "TreeAttributes.h"

namespace vornis {

class Viewer;

/// What a person reads about a "K others" group of the view: whose children
/// it holds and what they hold together, in human units: "830 others — 830
/// of the 889 children of doc, 412.3 MiB, 830 descendants". Figures of the
/// members are summed: O(K) for a group of K.
class GroupSummary {
 public:
  explicit GroupSummary(const Viewer& viewer) : viewer(viewer) {}

  /// Whether n is a group of the shown tree.
  bool isGroup(node n) const;
  /// The figures after the name; empty for anything but a group.
  std::string figures(node group) const;
  /// "label — figures".
  std::string line(node group) const;
  /// The members' total of an additive attribute (their own values for another).
  double total(node group, const TreeAttributes::Attribute& attribute) const;
  /// The number of nodes below the group: its members and what they hold.
  unsigned descendants(node group) const;

 private:
  const Viewer& viewer;
};

}  // namespace vornis
