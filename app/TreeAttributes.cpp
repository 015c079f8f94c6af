/*
 * Binds each attribute name to the typed graph property it reads, then answers per-node questions
 * through the stored pointers. The constructor gathers the attributes through add(), gives a file
 * tree's numbers their units and sets the weight last, since setWeight() looks the name up in the
 * finished list.
 */
#include "TreeAttributes.h"

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/SubtreeTotals.h>
#include <cmath>

#include "HumanUnits.h"

namespace vornis {
namespace {

std::string joinedNames(const std::vector<TreeAttributes::Attribute>& list, bool numbersOnly) {
  std::string out;
  for (const TreeAttributes::Attribute& a : list) {
    if (numbersOnly && a.type != AttributeType::NUMBER) continue;
    if (!out.empty()) out += ", ";
    out += a.name;
  }
  return out.empty() ? std::string("none") : out;
}

// The view's own properties, and the navigator's depths, are not the data's.
bool isViewProperty(const std::string& name) {
  // Only a leading "view" counts: "viewSize" is skipped, "review" is kept.
  return name.rfind("view", 0) == 0 || name == names::DEPTH || name == names::DAG_LEVEL;
}

}  // namespace

TreeAttributes::TreeAttributes(const Graph* graph, const std::vector<TreeAttribute>& declared,
                               const std::string& weightName, SubtreeTotals* totals)
    : totals(totals) {
  if (!graph) return;
  if (!declared.empty()) {
    for (const TreeAttribute& a : declared) add(graph, a.name, a.type, a.cumulative);
  } else {
    for (const std::string& name : graph->getPropertyNames()) {
      if (isViewProperty(name)) continue;
      const PropertyInterface* p = graph->getProperty(name);
      if (dynamic_cast<const DoubleProperty*>(p)) add(graph, name, AttributeType::NUMBER, false);
      if (dynamic_cast<const StringProperty*>(p)) add(graph, name, AttributeType::STRING, false);
      if (dynamic_cast<const BooleanProperty*>(p)) add(graph, name, AttributeType::BOOLEAN, false);
    }
  }
  const Attribute* size = find("size");
  // The graph's own properties are added as not cumulative, so only a declared size can make this
  // a file tree.
  files = size && size->cumulative && size->type == AttributeType::NUMBER;
  if (files)
    for (Attribute& a : attributes) {
      if (a.type != AttributeType::NUMBER) continue;
      if (a.name == "size" || a.name == "diskUsage") a.unit = Unit::BYTES;
      if (a.name == "files") a.unit = Unit::COUNT;
      if (a.name == "modified") a.unit = Unit::DATE;
    }
  // A name that cannot be the weight leaves weightIndex at its initial value, no weight; the
  // message is dropped.
  std::string ignored;
  setWeight(weightName, ignored);
}

void TreeAttributes::add(const Graph* graph, const std::string& name, AttributeType type,
                         bool cumulative) {
  // The first entry of a name wins, so find() has one answer per name.
  if (find(name)) return;
  Attribute a;
  a.name = name;
  a.type = type;
  a.cumulative = cumulative && type == AttributeType::NUMBER;
  const PropertyInterface* p = graph->getProperty(name);
  a.number = type == AttributeType::NUMBER ? dynamic_cast<const DoubleProperty*>(p) : nullptr;
  a.text = type == AttributeType::STRING ? dynamic_cast<const StringProperty*>(p) : nullptr;
  a.flag = type == AttributeType::BOOLEAN ? dynamic_cast<const BooleanProperty*>(p) : nullptr;
  // A property whose class does not match the type leaves all three pointers null, and the
  // attribute is not listed.
  if (a.number || a.text || a.flag) attributes.push_back(a);
}

const TreeAttributes::Attribute* TreeAttributes::find(const std::string& name) const {
  for (const Attribute& a : attributes)
    if (a.name == name) return &a;
  return nullptr;
}

std::string TreeAttributes::names() const {
  return joinedNames(attributes, false);
}

std::string TreeAttributes::numberNames() const {
  return joinedNames(attributes, true);
}

bool TreeAttributes::setWeight(const std::string& name, std::string& error) {
  if (name.empty()) {
    // The largest size_t is beyond any index, so weight() returns null.
    weightIndex = static_cast<std::size_t>(-1);
    return true;
  }
  const Attribute* a = find(name);
  if (!a || a->type != AttributeType::NUMBER) {
    // On failure the previous weight stays in force.
    error =
        (a ? "the attribute \"" + name + "\" is not a number" : "no attribute \"" + name + "\"") +
        " to weigh nodes by; numeric attributes: " + numberNames();
    return false;
  }
  // find() points into the list, so the difference is an index: in size, files, modified, the name
  // files gives 1. Unlike a pointer, it still holds after the object is copied or moved.
  weightIndex = static_cast<std::size_t>(a - attributes.data());
  return true;
}

bool TreeAttributes::additive(const Attribute& attribute) const {
  // The weight is recognised by address, so attribute must be an element of this object's list; a
  // copy would not match.
  return attribute.cumulative || &attribute == weight();
}

double TreeAttributes::number(node n, const Attribute& attribute) const {
  return attribute.number ? attribute.number->getNodeValue(n) : std::nan("");
}

double TreeAttributes::total(node n, const Attribute& attribute) const {
  // A cumulative value already covers the subtree, and summing it would count twice: a folder of
  // 30 over files of 10 and 20 would give 60. Only the weight gets past this line, and setWeight()
  // accepts numbers only, so attribute.number is set.
  if (attribute.cumulative || !additive(attribute) || !totals) return number(n, attribute);
  return totals->sum(n, attribute.number);
}

unsigned TreeAttributes::descendants(node n) const {
  return totals ? totals->descendants(n) : 0;
}

std::string TreeAttributes::shownNumber(double value, const Attribute& attribute) {
  switch (attribute.unit) {
    case Unit::BYTES:
      return HumanUnits::bytes(value);
    case Unit::COUNT:
      return HumanUnits::count(value);
    case Unit::DATE:
      return HumanUnits::date(value);
    case Unit::PLAIN:
      break;
  }
  return HumanUnits::number(value);
}

std::string TreeAttributes::shown(node n, const Attribute& attribute) const {
  if (attribute.number) return shownNumber(attribute.number->getNodeValue(n), attribute);
  if (attribute.text) return attribute.text->getNodeValue(n);
  if (attribute.flag) return attribute.flag->getNodeValue(n) ? "yes" : "no";
  return std::string();
}

}  // namespace vornis
