#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "AttributeColumn.h"
#include "NumberText.h"
#include "RecordReader.h"

namespace vornis {

class SourceText;

/// The attribute columns of a CSV or TSV table, typed as the cells come: a
/// column holds numbers while every non-empty cell is one; the first cell
/// that is not turns it into text, and the cells before are read again for
/// their texts as written ("007" stays "007"), from where each started (4
/// bytes per row kept while a column holds numbers). Empty cells are left
/// to the default. addRow is the per-row step a reader of any part of the
/// table calls; it costs one number parse (or one text copy) per non-empty
/// cell.
class DelimitedColumns {
 public:
  /// The cells are in source's text, separated by delimiter.
  DelimitedColumns(SourceText& source, char delimiter) : source(source), delimiter(delimiter) {}

  /// Field number field (0-based) of every row fills column.
  void add(std::size_t field, AttributeColumn* column) { targets.push_back({field, column, {}}); }
  /// Frees what the rows left behind (the cells' starts).
  void finish() {
    for (Target& target : targets) std::vector<std::uint32_t>().swap(target.starts);
  }
  bool empty() const { return targets.empty(); }
  std::size_t size() const { return targets.size(); }
  AttributeColumn& column(std::size_t target) { return *targets[target].column; }
  /// Turns a column of numbers into text, every row's cell read again for
  /// its text as written (a piece of a table whose column turned into text
  /// in another piece).
  void turnToText(std::size_t target) {
    Target& t = targets[target];
    if (t.column->kind() == AttributeColumn::Kind::NUMBER)
      readAgainAsText(t, static_cast<unsigned>(t.starts.size()));
  }

  /// Takes the cells of row (fields as many as the header's).
  void addRow(unsigned row, const std::vector<Field>& fields) {
    for (Target& target : targets) {
      const Field& field = fields[target.field];
      if (target.column->kind() != AttributeColumn::Kind::STRING)
        target.starts.push_back(static_cast<std::uint32_t>(field.offset));
      if (!field.text.empty()) addCell(target, row, field.text);
    }
  }

 private:
  struct Target {
    std::size_t field;
    AttributeColumn* column;
    std::vector<std::uint32_t> starts;  // each row's cell, while the column holds numbers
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
      std::vector<std::uint32_t>().swap(target.starts);
    }
    column.setText(row, text);
  }
  /// The column turned into text at row: its cells of the rows before.
  void readAgainAsText(Target& target, unsigned rows);

  SourceText& source;
  char delimiter;
  std::vector<Target> targets;
};

}  // namespace vornis
