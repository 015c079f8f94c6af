/*
 * Builds the text about one node from the tree's counts and the attributes' totals. figures()
 * picks the wording for a file tree or for another tree, line() puts the label in front of it, and
 * details() adds one line per attribute below that. These three answer an empty string for a node
 * the tree does not hold, so the private helpers are reached only with a node already checked.
 */
#include "NodeSummary.h"

#include "HumanUnits.h"
#include "TreeAttributes.h"
#include "TreeIndex.h"

namespace vornis {
namespace {

const char* const DASH = " \u2014 ";  // " — "

std::string counted(double count, const char* one, const char* many) {
  return HumanUnits::count(count) + " " + (count == 1 ? one : many);
}

// The separator goes in only between two non-empty parts, so an absent figure leaves no stray
// comma and the first part needs no special case.
void append(std::string& out, const std::string& part, const char* separator = ", ") {
  if (part.empty()) return;
  if (!out.empty()) out += separator;
  out += part;
}

}  // namespace

std::string NodeSummary::shapeFigures(node n) const {
  return counted(tree.children(n), "child", "children") + ", " +
         counted(tree.descendants(n), "descendant", "descendants");
}

// "1.2 GiB in 3,456 files, 12 % of its parent, modified 2026-11-02"
std::string NodeSummary::folderFigures(node n) const {
  const TreeAttributes::Attribute* size = attributes.find("size");
  const double bytes = attributes.total(n, *size);
  std::string out = HumanUnits::bytes(bytes);
  const TreeAttributes::Attribute* files = attributes.find("files");
  // A node without children gets no count of files, even when the attribute exists.
  if (files && tree.children(n) > 0)
    out += " in " + counted(attributes.total(n, *files), "file", "files");
  const node parent = tree.parent(n);
  if (parent.isValid())
    append(out, HumanUnits::share(bytes, attributes.total(parent, *size)) + " of its parent");
  if (const TreeAttributes::Attribute* modified = attributes.find("modified"))
    if (modified->unit == TreeAttributes::Unit::DATE)
      append(out, "modified " + attributes.shown(n, *modified));
  return out;
}

// "amount 1,250, 12 % of its parent, region EU — 3 children, 40 descendants"
std::string NodeSummary::otherFigures(node n) const {
  std::string out;
  const TreeAttributes::Attribute* weight = attributes.weight();
  if (weight) {
    const double total = attributes.total(n, *weight);
    out = weight->name + " " + TreeAttributes::shownNumber(total, *weight);
    const node parent = tree.parent(n);
    if (parent.isValid()) {
      const std::string share = HumanUnits::share(total, attributes.total(parent, *weight));
      if (!share.empty()) append(out, share + " of its parent");
    }
  }
  std::size_t shown = 0;
  for (const TreeAttributes::Attribute& a : attributes.list()) {
    // The weight already opens the line, so it is passed over by comparing addresses. Attributes
    // with an empty value do not use up the limit, because shown grows only after a part is
    // appended.
    if (&a == weight || shown == LINE_ATTRIBUTES) continue;
    const std::string value = attributes.shown(n, a);
    if (value.empty()) continue;
    append(out, a.name + " " + value);
    ++shown;
  }
  // The counts are never empty, so the line always ends with them. When nothing came before,
  // append() drops the dash and the text starts with the counts.
  append(out, shapeFigures(n), DASH);
  return out;
}

std::string NodeSummary::figures(node n) const {
  if (!tree.contains(n)) return std::string();
  return attributes.fileTree() ? folderFigures(n) : otherFigures(n);
}

std::string NodeSummary::line(node n) const {
  if (!tree.contains(n)) return std::string();
  return tree.label(n) + DASH + figures(n);
}

std::string NodeSummary::details(node n) const {
  if (!tree.contains(n)) return std::string();
  std::string out = line(n);
  for (const TreeAttributes::Attribute& a : attributes.list()) {
    std::string value = attributes.shown(n, a);
    // An additive attribute that is not stored cumulatively has two figures worth reading: the
    // total over the subtree and the node's own value. With 250 in total and 10 of its own, the
    // line reads "250 in all (own 10)".
    if (attributes.additive(a) && !a.cumulative)
      value =
          TreeAttributes::shownNumber(attributes.total(n, a), a) + " in all (own " + value + ")";
    out += "\n" + a.name + ": " + value;
  }
  // For any other tree the first line already ends with these counts, by way of otherFigures().
  if (attributes.fileTree()) out += "\n" + shapeFigures(n);
  return out;
}

}  // namespace vornis
