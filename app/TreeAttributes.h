#pragma once
#include <vornis/Node.h>
#include <vornis/internal/TreeImporter.h>
#include <string>
#include <vector>

namespace vornis {

class BooleanProperty;
class DoubleProperty;
class Graph;
class StringProperty;
class SubtreeTotals;

/// The attributes of the tree the viewer shows: what the importer kept as
/// node properties (TreeAttribute), with the property each reads, the unit
/// it is shown in, and the weight (the attribute that says how big a node
/// is). Additive attributes (the cumulative ones, and the weight) have a
/// subtree total per node, read from SubtreeTotals: O(1) per query once
/// the totals are computed (one pass over the tree, at the first query).
///
/// A folder's attributes ("size", "diskUsage" in bytes, "files" a count,
/// "modified" a date) are recognised by the cumulative "size" that only
/// file trees have; every other attribute is shown as it is.
class TreeAttributes {
 public:
  enum class Unit { PLAIN, BYTES, COUNT, DATE };

  struct Attribute {
    std::string name;
    AttributeType type = AttributeType::STRING;
    bool cumulative = false;
    Unit unit = Unit::PLAIN;
    /// Exactly one is set, as type says.
    const DoubleProperty* number = nullptr;
    const StringProperty* text = nullptr;
    const BooleanProperty* flag = nullptr;
  };

  TreeAttributes() = default;
  /// The attributes of graph as declared by its import (those whose
  /// property is missing or of another type are left out), the weight
  /// named by weight (ignored when it is not a numeric attribute). With
  /// nothing declared, the graph's own double, string and boolean node
  /// properties are taken, except the view's ("view..."). totals (which
  /// must be over graph and outlive this) gives the subtree figures; null
  /// gives none.
  TreeAttributes(const Graph* graph, const std::vector<TreeAttribute>& declared,
                 const std::string& weight, SubtreeTotals* totals);

  const std::vector<Attribute>& list() const { return attributes; }
  bool empty() const { return attributes.empty(); }
  /// The attribute of that name; null when there is none.
  const Attribute* find(const std::string& name) const;
  /// The names, for messages: "size, files, modified", or "none".
  std::string names() const;
  /// The names of the numeric attributes only, the same way.
  std::string numberNames() const;
  /// Whether the tree's attributes are a folder's (a cumulative "size").
  bool fileTree() const { return files; }

  /// The weight; null when there is none.
  const Attribute* weight() const {
    return weightIndex < attributes.size() ? &attributes[weightIndex] : nullptr;
  }
  /// Makes the numeric attribute name the weight (empty: none). False with
  /// a message naming the attribute and listing the numeric ones otherwise.
  bool setWeight(const std::string& name, std::string& error);
  /// Cumulative, or the weight: an attribute whose subtree total means something.
  bool additive(const Attribute& attribute) const;

  /// The subtree total of an additive attribute: a cumulative one's own
  /// value, the weight's sum over the subtree; else the node's own value.
  double total(node n, const Attribute& attribute) const;
  /// The node's own value of a numeric attribute (NaN for another type).
  double number(node n, const Attribute& attribute) const;
  /// The node's own value as text: numbers in the attribute's unit, texts
  /// as they are, booleans as "yes" / "no".
  std::string shown(node n, const Attribute& attribute) const;
  /// A figure of the attribute in its unit ("1.2 GiB", "3,456", a date).
  static std::string shownNumber(double value, const Attribute& attribute);
  /// The number of nodes below n; 0 without totals.
  unsigned descendants(node n) const;

 private:
  void add(const Graph* graph, const std::string& name, AttributeType type, bool cumulative);

  std::vector<Attribute> attributes;
  std::size_t weightIndex = static_cast<std::size_t>(-1);
  bool files = false;
  SubtreeTotals* totals = nullptr;
};

}  // namespace vornis
