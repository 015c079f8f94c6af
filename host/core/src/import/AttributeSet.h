#pragma once
#include <vornis/Node.h>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AttributeColumn.h"

namespace vornis {

class Graph;
struct ImportResult;

/// The attributes of a tree being imported, in source order, under names
/// that are free in the graph: an empty name becomes "column N", a name
/// taken already "NAME (2)", a name of the view's own ("viewLabel",
/// "viewColor", ..., "Depth", "DagLevel") "NAME (data)". At most
/// MAX_ATTRIBUTES are kept; the names beyond are counted and reported as a
/// warning, their values ignored.
class AttributeSet {
 public:
  static constexpr std::size_t MAX_ATTRIBUTES = 1000;

  /// A new column for the source name wanted (position: its 1-based
  /// column, for an empty name); null beyond MAX_ATTRIBUTES. Columns keep
  /// their address while the set lives.
  AttributeColumn* add(std::string_view wanted, bool cumulative = false, std::size_t position = 0);
  /// The column of a source name (JSON members), made on first use; null
  /// beyond the limit. slot caches the last answer for a member position:
  /// rows whose members come in the same order skip the look-up.
  AttributeColumn* member(std::string_view wanted, AttributeColumn*& slot);

  std::size_t size() const { return columns.size(); }
  AttributeColumn& operator[](std::size_t i) { return columns[i]; }
  bool empty() const { return columns.empty(); }
  /// Whether names were left out beyond MAX_ATTRIBUTES.
  bool full() const { return leftOut > 0; }

  /// Moves every column into graph as a node property (entries[i] is the
  /// node of entry i) and lists them in result.attributes, with a warning
  /// for the names left out. The set is empty afterwards.
  void moveInto(Graph* graph, const std::vector<node>& entries, ImportResult& result);
  /// The same for a graph whose node i is entry i, of count entries.
  void moveInto(Graph* graph, unsigned count, ImportResult& result);

  /// Whether name is one of the view's own properties.
  static bool reserved(std::string_view name);

 private:
  std::string freeName(std::string_view wanted, std::size_t position);
  void moveInto(Graph* graph, const std::vector<node>& entries, bool byEntry, unsigned count,
                ImportResult& result);

  std::deque<AttributeColumn> columns;
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, AttributeColumn*> bySourceName;
  std::size_t leftOut = 0;
  std::vector<std::string> firstLeftOut;
};

}  // namespace vornis
