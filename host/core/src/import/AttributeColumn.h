#pragma once
#include <vornis/Node.h>
#include <vornis/detail/ValueStore.h>
#include <vornis/internal/TreeAttribute.h>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class Graph;

/// The values of one attribute while a tree is imported, indexed by entry
/// (the importer's node number, from 0 in node order), in the store the
/// graph's property will adopt: numbers, booleans or texts. A column has no
/// type until its first value; a later value of another type is the
/// caller's choice: restartAsText() (tables, which read their cells again)
/// or convertToText() (JSON, whose values are written as JSON would).
///
/// Costs: each set is O(1) amortised (the text's length for texts);
/// convertToText and finish are O(values).
class AttributeColumn {
 public:
  enum class Kind { NONE, NUMBER, BOOLEAN, STRING };

  explicit AttributeColumn(std::string name, bool cumulative = false);

  const std::string& name() const { return columnName; }
  /// The name the source gives (JSON members), which name() may differ from.
  const std::string& sourceName() const { return source; }
  void setSourceName(std::string name) { source = std::move(name); }
  Kind kind() const { return columnKind; }
  bool cumulative() const { return isCumulative; }

  /// Makes room for entries below count (a table that counted its lines).
  void reserve(unsigned count);
  /// Keeps apart the entries whose number is 0 or boolean false, which a
  /// store does not hold, so that convertToText() gives them their text.
  void trackDefaults() { tracksDefaults = true; }

  /// Gives a column without values its kind (the join, whose columns take
  /// the table's); no-op once it has one.
  void setKind(Kind kind) {
    if (columnKind == Kind::NONE && kind != Kind::NONE) begin(kind);
  }
  /// Stores a value; the column must have that kind or none yet.
  void setNumber(unsigned entry, double value);
  void setBoolean(unsigned entry, bool value);
  void setText(unsigned entry, std::string_view text);
  /// A text column whose default is text (the most common value is then
  /// not stored); only before the first value.
  void setTextDefault(const std::string& text);

  /// Takes part's values (a column of the same kind, or none, read apart
  /// over later entries), its entry i becoming entry first + i; the entries
  /// from first on must have no value yet. O(part's entries).
  void append(const AttributeColumn& part, unsigned first);
  /// Drops the values and becomes a text column.
  void restartAsText();
  /// Turns the numbers ("7", "0.5", "1e+21") or booleans ("true", "false")
  /// into texts; needs trackDefaults() from the first value on.
  void convertToText();

  double number(unsigned entry) const { return numbers.get(entry); }
  bool boolean(unsigned entry) const { return booleans.get(entry); }
  std::string_view text(unsigned entry) const { return texts.view(entry); }

  /// Adds the values to graph as a node property (a column without values
  /// is text), entries[i] being the node of entry i (byEntry: node i is
  /// entry i, entries unused), of count entries; the stores move into the
  /// property when the nodes are numbered as the entries. Returns what
  /// the import reports. The column is empty afterwards.
  TreeAttribute moveInto(Graph* graph, const std::vector<node>& entries, bool byEntry,
                         unsigned count);

 private:
  void begin(Kind kind);

  std::string columnName;
  std::string source;
  Kind columnKind = Kind::NONE;
  bool isCumulative;
  bool tracksDefaults = false;
  unsigned reserved = 0;
  ValueStore<double> numbers;
  ValueStore<bool> booleans;
  ValueStore<std::string> texts;
  std::vector<unsigned> defaultEntries;  // with trackDefaults: entries holding 0 or false
};

}  // namespace vornis
