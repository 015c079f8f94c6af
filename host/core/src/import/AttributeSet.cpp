/*
 * Gives source attributes names that are free in the graph and owns their columns until the import
 * ends. Tables ask for columns through add(), while member() finds them again by source name,
 * first in the caller's slot and then in a map. Both share one limit, and names beyond it are only
 * counted. moveInto() empties the columns into the graph, reports them and clears the look-ups.
 */
#include "AttributeSet.h"

#include <vornis/Names.h>
#include <vornis/internal/TreeImporter.h>

namespace vornis {

namespace {

// The properties the view and the navigator read or write: a source
// attribute of one of these names would change what they show.
const char* const RESERVED[] = {
    names::VIEW_LABEL,  names::VIEW_LABEL_POLYGON, "viewLabelColor",
    names::VIEW_LAYOUT, names::VIEW_SIZE,          names::VIEW_ROTATION,
    names::VIEW_COLOR,  names::VIEW_BORDER_COLOR,  "viewBorderWidth",
    "viewShape",        "viewSelection",           names::DEPTH,
    names::DAG_LEVEL,   names::VIEW_GROUP,         names::VIEW_CLADE_NAME};
constexpr std::size_t LEFT_OUT_NAMED = 5;

}  // namespace

bool AttributeSet::reserved(std::string_view name) {
  for (const char* r : RESERVED)
    if (name == r) return true;
  return false;
}

// The steps build on each other: "Depth" asked for twice gives "Depth (data)", then "Depth (data)
// (2)". If the source itself already used "a (2)", a second "a" becomes "a (3)".
std::string AttributeSet::freeName(std::string_view wanted, std::size_t position) {
  std::string base(wanted);
  if (base.empty()) base = "column " + std::to_string(position);
  if (reserved(base)) base += " (data)";
  std::string name = base;
  for (unsigned n = 2; taken.count(name); ++n) name = base + " (" + std::to_string(n) + ")";
  taken.insert(name);
  return name;
}

AttributeColumn* AttributeSet::add(std::string_view wanted, bool cumulative, std::size_t position) {
  if (columns.size() >= MAX_ATTRIBUTES) {
    if (firstLeftOut.size() < LEFT_OUT_NAMED) firstLeftOut.emplace_back(wanted);
    ++leftOut;
    return nullptr;
  }
  columns.emplace_back(freeName(wanted, position), cumulative);
  return &columns.back();
}

AttributeColumn* AttributeSet::member(std::string_view wanted, AttributeColumn*& slot) {
  // Compares the source name, as freeName() may have given the column another one.
  if (slot && slot->sourceName() == wanted) return slot;
  std::string key(wanted);
  auto found = bySourceName.find(key);
  // A name left out is found here as null, so it is not passed to add() and counted again.
  if (found != bySourceName.end()) return slot = found->second;
  AttributeColumn* column = add(wanted, false, columns.size() + 1);
  if (column) {
    column->setSourceName(key);
    column->trackDefaults();
  }
  bySourceName.emplace(std::move(key), column);  // null: left out, counted once
  return slot = column;
}

void AttributeSet::moveInto(Graph* graph, const std::vector<node>& entries, ImportResult& result) {
  // Holds only if entry 0 is node 0, entry 1 node 1 and so on; one mismatch makes every column go
  // value by value.
  bool byEntry = true;
  for (std::size_t i = 0; i < entries.size() && byEntry; ++i) byEntry = entries[i].id == i;
  moveInto(graph, entries, byEntry, static_cast<unsigned>(entries.size()), result);
}

void AttributeSet::moveInto(Graph* graph, unsigned count, ImportResult& result) {
  moveInto(graph, {}, true, count, result);
}

void AttributeSet::moveInto(Graph* graph, const std::vector<node>& entries, bool byEntry,
                            unsigned count, ImportResult& result) {
  for (AttributeColumn& column : columns)
    result.attributes.push_back(column.moveInto(graph, entries, byEntry, count));
  if (leftOut > 0) {
    std::string names;
    for (const std::string& name : firstLeftOut)
      names += (names.empty() ? "\"" : ", \"") + name + "\"";
    // With 7 names left out, the first 5 are quoted and the dots stand for the other 2.
    if (leftOut > firstLeftOut.size()) names += ", ...";
    result.warnings.push_back(std::to_string(leftOut) + " more attributes than the " +
                              std::to_string(MAX_ATTRIBUTES) + " kept were left out (" + names +
                              ")");
  }
  // The map points into columns, so both are emptied together; pointers from add() and member()
  // end here.
  columns.clear();
  taken.clear();
  bySourceName.clear();
}

}  // namespace vornis
