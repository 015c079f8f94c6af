#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "AttributeColumn.h"
#include "NumberText.h"
#include "RecordReader.h"

namespace vornis {

class SourceText;

/// The attribute columns of a CSV or TSV table, typed as the cells come: a
/// column holds numbers while every non-empty cell is one; the first cell
/// that is not turns it into text, and the rows before are read again for
/// their texts as written ("007" stays "007"). Empty cells are left to the
/// default. addRow is the per-row step a reader of any part of the table
/// calls; it costs one number parse (or one text copy) per non-empty cell.
class DelimitedColumns {
 public:
  /// Rows start at dataStart in source's text (after the header).
  DelimitedColumns(SourceText& source, char delimiter, std::size_t dataStart)
      : source(source), delimiter(delimiter), dataStart(dataStart) {}

  /// Field number field (0-based) of every row fills column.
  void add(std::size_t field, AttributeColumn* column) { targets.push_back({field, column}); }
  bool empty() const { return targets.empty(); }

  /// Takes the cells of row (fields as many as the header's).
  void addRow(unsigned row, const std::vector<Field>& fields) {
    for (Target& target : targets) {
      std::string_view text = fields[target.field].text;
      if (!text.empty()) addCell(target, row, text);
    }
  }

 private:
  struct Target {
    std::size_t field;
    AttributeColumn* column;
  };

  void addCell(Target& target, unsigned row, std::string_view text) {
    AttributeColumn& column = *target.column;
    if (column.kind() != AttributeColumn::Kind::STRING) {
      double value;
      if (parseNumberCell(text, value)) {
        column.setNumber(row, value);
        return;
      }
      if (column.kind() == AttributeColumn::Kind::NUMBER) readAgainAsText(target, row);
    }
    column.setText(row, text);
  }
  /// The column turned into text at row: its cells of the rows before.
  void readAgainAsText(Target& target, unsigned rows);

  SourceText& source;
  char delimiter;
  std::size_t dataStart;
  std::vector<Target> targets;
};

}  // namespace vornis
