#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "AttributeColumn.h"
#include "SourceText.h"
#include "TextKeeper.h"

namespace vornis {

class AttributeSet;
struct AttributeJoin;

/// A metadata table joined onto a tree while it is imported: CSV or TSV
/// with a header row, its first column the key of each row, its other
/// columns attributes (numbers or text, as a CSV's columns are). It is read
/// and checked before the tree, so a bad table fails at once; its text is
/// kept until the join, for the positions of its messages.
class AttributeTable {
 public:
  /// Reads the table at path: tabs for .tsv and .tab, or a first line with
  /// tabs, else commas (semicolons when the header has no comma). Throws
  /// ImportFailure ("path:line:column: reason") for an unreadable file, an
  /// empty one, a row with another number of fields than the header, or an
  /// empty key.
  static std::unique_ptr<AttributeTable> read(const std::string& path);
  /// The same on text held in memory; name stands for the file.
  static std::unique_ptr<AttributeTable> parse(std::string text, const std::string& name,
                                               char delimiter);

  using KeyOf = std::function<std::string_view(unsigned)>;
  /// Joins the table onto count entries, keyOf(i) being entry i's key: a
  /// node id when byId (the table's keys are then compared as ids are:
  /// 7, 7.0 and "7" are one), else a label (each entry of that label takes
  /// the row). Adds one column per table column to into, indexed by entry,
  /// and says in report what matched. Throws ImportFailure for two rows of
  /// the same key. O(rows + entries) expected.
  void join(unsigned count, const KeyOf& keyOf, bool byId, AttributeSet& into,
            AttributeJoin& report) const;

  std::size_t rows() const { return keys.size(); }

 private:
  AttributeTable(std::string text, const std::string& name);
  void parseRows(char delimiter);

  std::string content;
  std::unique_ptr<SourceText> source;
  std::vector<std::string_view> keys;
  std::vector<std::uint32_t> keyOffsets;
  TextKeeper decodedKeys;
  std::deque<AttributeColumn> columns;  // over table rows
};

}  // namespace vornis
