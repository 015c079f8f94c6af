// CSV and TSV: a header row naming the columns, then one row per node.
// Quoted fields follow RFC 4180 ("" inside quotes is one quote; a quoted
// field may hold delimiters and line breaks).
#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <cctype>

#include "DelimitedColumns.h"
#include "IdText.h"
#include "ImportRun.h"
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

void readTable(SourceText& source, char delimiter, TableTree& table, bool keepAttributes) {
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
  int idColumn = TableColumns::find(names, TableColumns::ID);
  int parentColumn = TableColumns::find(names, TableColumns::PARENT);
  int labelColumn = TableColumns::find(names, TableColumns::LABEL);
  if (idColumn < 0)
    source.fail(header.front().offset,
                "expected a header naming an id column (id, node_id or key)");
  if (parentColumn < 0)
    source.fail(header.front().offset,
                "expected a header naming a parent column (parent, parent_id or parentId)");
  table.reserve(source.text().size() / 16 + 16);
  // Every other column is an attribute, named by its header.
  DelimitedColumns columns(source, delimiter);
  if (keepAttributes) {
    unsigned rows = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
      int at = static_cast<int>(i);
      if (at == idColumn || at == parentColumn || at == labelColumn) continue;
      AttributeColumn* column = table.attributes.add(headerTexts[i], false, i + 1);
      if (!column) continue;
      if (rows == 0) rows = estimateRows(source.text());
      column->reserve(rows);
      columns.add(i, column);
    }
  }
  while (reader.read(fields)) {
    if (fields.size() != header.size())
      source.fail(fields.front().offset, "expected " + std::to_string(header.size()) +
                                             " fields as in the header, found " +
                                             std::to_string(fields.size()));
    const Field& id = fields[idColumn];
    if (id.text.empty()) source.fail(id.offset, "expected an id, found an empty field");
    const Field& parent = fields[parentColumn];
    std::string_view label = labelColumn >= 0 ? fields[labelColumn].text : id.text;
    unsigned row = static_cast<unsigned>(table.size());
    table.add(
        canonicalId(lasting(id.text, source, table), id.offset, source, table.keeper()),
        canonicalId(lasting(parent.text, source, table), parent.offset, source, table.keeper()),
        label, id.offset, parent.offset);
    columns.addRow(row, fields);
  }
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
    readTable(source, chooseDelimiter(source.text(), delimiter), table, context.keepAttributes);
    return table.build(source, context, result);
  });
}

ImportResult importDelimited(std::string_view text, char delimiter, const std::string& sourceName,
                             PluginProgress* progress) {
  return importDelimitedText(text, nullptr, delimiter, sourceName, progress, ImportContext());
}

}  // namespace vornis
