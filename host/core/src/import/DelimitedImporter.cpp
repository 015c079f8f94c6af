// CSV and TSV: a header row naming the columns, then one row per node.
// Quoted fields follow RFC 4180 ("" inside quotes is one quote; a quoted
// field may hold delimiters and line breaks).
#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <cctype>
#include <deque>
#include <memory>

#include "DelimitedColumns.h"
#include "IdText.h"
#include "ImportRun.h"
#include "PieceReading.h"
#include "RecordReader.h"
#include "SourceText.h"
#include "TableColumns.h"
#include "TableTree.h"
#include "TextImport.h"

namespace vornis {

namespace {

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// An upper bound of the rows of text: its line ends ('\r' for old Mac
// files), so that the attribute columns are sized once.
unsigned estimateRows(std::string_view text) {
  std::size_t lines = std::count(text.begin(), text.end(), '\n');
  if (lines == 0) lines = std::count(text.begin(), text.end(), '\r');
  return static_cast<unsigned>(std::min<std::size_t>(lines + 1, TableTree::MAX_TEXT));
}

// A view that stays valid as long as the table: views into the source do,
// texts the reader unescaped are kept.
std::string_view lasting(std::string_view text, const SourceText& source, TableTree& table) {
  return source.holds(text) ? text : table.keep(std::string(text));
}

// Where the id, parent and label are among a row's fields.
struct Layout {
  std::size_t fields;
  int id, parent, label;
};

// Reads the rows that start before end into table, their attribute cells
// into columns (rows numbered from 0 in table); stops at the first row
// starting at or after end, or at the end of the text.
void readRows(SourceText& source, RecordReader& reader, std::size_t end, const Layout& layout,
              TableTree& table, DelimitedColumns& columns) {
  std::vector<Field> fields;
  reader.skipLineEnds();
  while (reader.position() < end && reader.read(fields)) {
    if (fields.size() != layout.fields)
      source.fail(fields.front().offset, "expected " + std::to_string(layout.fields) +
                                             " fields as in the header, found " +
                                             std::to_string(fields.size()));
    const Field& id = fields[layout.id];
    if (id.text.empty()) source.fail(id.offset, "expected an id, found an empty field");
    const Field& parent = fields[layout.parent];
    std::string_view label = layout.label >= 0 ? fields[layout.label].text : id.text;
    unsigned row = static_cast<unsigned>(table.size());
    table.add(
        canonicalId(lasting(id.text, source, table), id.offset, source, table.keeper()),
        canonicalId(lasting(parent.text, source, table), parent.offset, source, table.keeper()),
        label, id.offset, parent.offset);
    columns.addRow(row, fields);
    reader.skipLineEnds();
  }
}

// The first place at or after at where a line starts.
std::size_t lineStartFrom(std::string_view text, std::size_t at) {
  for (std::size_t i = std::max<std::size_t>(at, 1); i < text.size(); ++i)
    if (text[i - 1] == '\n' || (text[i - 1] == '\r' && text[i] != '\n')) return i;
  return text.size();
}

// A stretch of a table read on its own, with its own columns.
struct TablePiece {
  std::size_t start = 0, stop = 0;
  bool failed = false;
  std::string error;
  TableTree table;
  std::deque<AttributeColumn> cells;
  std::unique_ptr<DelimitedColumns> columns;
};

// The rows after the header on several threads (see PieceReading), then
// joined in order into table and the columns of targets.
void readRowsInPieces(SourceText& source, char delimiter, std::size_t begin, std::size_t count,
                      unsigned threads, const Layout& layout, TableTree& table,
                      DelimitedColumns& targets, const std::vector<std::size_t>& targetFields) {
  auto read = [&](TablePiece& piece, std::size_t from, std::size_t end, SourceText& text) {
    // The cells are read again (if at all) after the pieces, from source.
    piece.columns = std::make_unique<DelimitedColumns>(source, delimiter);
    const unsigned rows = estimateRows(text.text().substr(from, end > from ? end - from : 0));
    for (std::size_t field : targetFields) {
      piece.cells.emplace_back("");
      piece.cells.back().reserve(rows);
      piece.columns->add(field, &piece.cells.back());
    }
    piece.table.setText(text.text());
    piece.table.reserve(rows);
    piece.table.reserveLabels(rows);
    RecordReader reader(text, delimiter, from);
    reader.skipLineEnds();
    piece.start = reader.position();
    readRows(text, reader, end, layout, piece.table, *piece.columns);
    piece.stop = reader.position();
  };
  std::vector<TablePiece> pieces = PieceReading::read<TablePiece>(
      source, source.progress(), begin, count, threads,
      [&](std::size_t at) { return lineStartFrom(source.text(), at); }, read);
  // A column is text when it is in any piece: the pieces of numbers read
  // their cells again; the rest is joined as it is.
  std::size_t rows = 0;
  for (const TablePiece& piece : pieces) rows += piece.table.size();
  for (std::size_t t = 0; t < targets.size(); ++t) {
    bool text = false;
    for (TablePiece& piece : pieces)
      text = text || piece.columns->column(t).kind() == AttributeColumn::Kind::STRING;
    if (text) {
      WorkerThreads::run(pieces.size(), threads,
                         [&](std::size_t k) { pieces[k].columns->turnToText(t); });
    }
    targets.column(t).reserve(static_cast<unsigned>(rows));
  }
  table.reserveLabels(rows);
  std::size_t labelBytes = 0;
  for (const TablePiece& piece : pieces) labelBytes += piece.table.labelBytes();
  table.reserveLabelText(labelBytes);
  for (TablePiece& piece : pieces) {
    const unsigned first = static_cast<unsigned>(table.size());
    for (std::size_t t = 0; t < targets.size(); ++t)
      targets.column(t).append(piece.columns->column(t), first);
    piece.columns.reset();
    piece.cells.clear();
    table.append(std::move(piece.table));
  }
}

void readTable(SourceText& source, char delimiter, TableTree& table, const ImportContext& context) {
  if (source.text().size() > TableTree::MAX_TEXT)
    source.failWhole("too large; expected at most 4 GiB");
  RecordReader reader(source, delimiter);
  std::vector<Field> fields;
  if (!reader.read(fields)) source.failWhole("empty input; expected a header row");
  // The header's texts may live in the reader's storage, reused by the next read.
  const std::vector<Field> header = fields;
  std::vector<std::string> names, headerTexts;
  for (const Field& field : header) {
    names.push_back(TableColumns::normalized(field.text));
    headerTexts.emplace_back(trimmed(field.text));
  }
  Layout layout{header.size(), TableColumns::find(names, TableColumns::ID),
                TableColumns::find(names, TableColumns::PARENT),
                TableColumns::find(names, TableColumns::LABEL)};
  if (layout.id < 0)
    source.fail(header.front().offset,
                "expected a header naming an id column (id, node_id or key)");
  if (layout.parent < 0)
    source.fail(header.front().offset,
                "expected a header naming a parent column (parent, parent_id or parentId)");
  table.setText(source.text());
  const unsigned threads = PieceReading::threadsOf(context.plan);
  const std::size_t begin = reader.position();
  const std::size_t pieces =
      PieceReading::pieceCount(source.text().size() - begin, context.plan, threads);
  table.threads = threads;
  // Every other column is an attribute, named by its header.
  DelimitedColumns columns(source, delimiter);
  std::vector<std::size_t> targetFields;
  if (context.keepAttributes) {
    unsigned rows = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
      int at = static_cast<int>(i);
      if (at == layout.id || at == layout.parent || at == layout.label) continue;
      AttributeColumn* column = table.attributes.add(headerTexts[i], false, i + 1);
      if (!column) continue;
      if (pieces == 1) {
        if (rows == 0) rows = estimateRows(source.text());
        column->reserve(rows);
      }
      columns.add(i, column);
      targetFields.push_back(i);
    }
  }
  if (pieces > 1) {
    readRowsInPieces(source, delimiter, begin, pieces, threads, layout, table, columns,
                     targetFields);
    return;
  }
  table.reserve(source.text().size() / 16 + 16);
  readRows(source, reader, std::string_view::npos, layout, table, columns);
  columns.finish();
}

}  // namespace

ImportResult importDelimitedText(std::string_view text, std::string* owner, char delimiter,
                                 const std::string& sourceName, PluginProgress* progress,
                                 const ImportContext& context) {
  TreeFormat format = delimiter == '\t' ? TreeFormat::TSV : TreeFormat::CSV;
  return runImport(format, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress, owner);
    TableTree table;
    readTable(source, chooseDelimiter(source.text(), delimiter), table, context);
    return table.build(source, context, result);
  });
}

ImportResult importDelimited(std::string_view text, char delimiter, const std::string& sourceName,
                             PluginProgress* progress) {
  return importDelimitedText(text, nullptr, delimiter, sourceName, progress, ImportContext());
}

}  // namespace vornis
