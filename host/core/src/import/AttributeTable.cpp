/*
 * Reads a delimited table into columns indexed by row, then copies the rows onto tree entries by
 * key. read() picks a likely delimiter from the file name and first line, and parse() settles it
 * and runs parseRows(), which checks the shape of each row and stores its key with its offset.
 * join() can run only after that: it indexes the keys, adds one target column per table column and
 * walks the entries. The source text stays in memory because keys view it and error messages turn
 * offsets into lines.
 */
#include "AttributeTable.h"

#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <unordered_map>

#include "AttributeSet.h"
#include "DelimitedColumns.h"
#include "IdText.h"
#include "ImportFailure.h"
#include "InputFile.h"
#include "RecordReader.h"

namespace vornis {

namespace {

std::string lowerExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a directory: "a.b/c" has no extension, while "x/T.TSV"
  // gives "tsv".
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string_view trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  // For " ab " the first kept character is at 1 and the last at 2, so the length is 2 + 1 - 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

void copyCell(const AttributeColumn& from, unsigned row, AttributeColumn& to, unsigned entry) {
  switch (from.kind()) {
    case AttributeColumn::Kind::NUMBER:
      to.setNumber(entry, from.number(row));
      return;
    case AttributeColumn::Kind::BOOLEAN:
      to.setBoolean(entry, from.boolean(row));
      return;
    case AttributeColumn::Kind::STRING: {
      std::string_view text = from.text(row);
      // An empty text is not set, so the entry keeps the target's default.
      if (!text.empty()) to.setText(entry, text);
      return;
    }
    case AttributeColumn::Kind::NONE:
      return;
  }
}

}  // namespace

AttributeTable::AttributeTable(std::string text, const std::string& name)
    : content(std::move(text)) {
  // Built from the member, since the argument has been moved from. The member must then stay
  // unchanged as long as the table lives.
  source = std::make_unique<SourceText>(withoutBom(content), name, nullptr);
}

std::unique_ptr<AttributeTable> AttributeTable::read(const std::string& path) {
  InputFile input = InputFile::read(path, TreeFormat::CSV);
  std::string ext = lowerExtension(input.name);
  // Cuts the four characters of ".zst" so that the inner extension decides: "meta.tsv.zst" counts
  // as tsv.
  if (ext == "zst") ext = lowerExtension(input.name.substr(0, input.name.size() - 4));
  std::string_view firstLine = std::string_view(input.content).substr(0, 4096);
  firstLine = firstLine.substr(0, firstLine.find_first_of("\r\n"));
  char delimiter = ext == "tsv" || ext == "tab"                                     ? '\t'
                   : ext != "csv" && firstLine.find('\t') != std::string_view::npos ? '\t'
                                                                                    : ',';
  // firstLine views input.content, so the delimiter has to be chosen before this move.
  return parse(std::move(input.content), input.name, delimiter);
}

std::unique_ptr<AttributeTable> AttributeTable::parse(std::string text, const std::string& name,
                                                      char delimiter) {
  std::unique_ptr<AttributeTable> table(new AttributeTable(std::move(text), name));
  table->parseRows(chooseDelimiter(table->source->text(), delimiter));
  return table;
}

void AttributeTable::parseRows(char delimiter) {
  const SourceText& text = *source;
  // Key offsets are stored in 32 bits, so a longer text could not be addressed.
  if (text.text().size() > 0xffffffffu) text.failWhole("too large; expected at most 4 GiB");
  RecordReader reader(*source, delimiter);
  std::vector<Field> fields;
  if (!reader.read(fields))
    text.failWhole("empty attribute table; expected a header row, its first column the keys");
  const std::size_t width = fields.size();
  for (std::size_t i = 1; i < width; ++i)
    columns.emplace_back(std::string(trimmed(fields[i].text)));
  DelimitedColumns cells(*source, delimiter);
  // Field i feeds column i - 1, as field 0 is the key. The columns are all made before their
  // addresses are handed out.
  for (std::size_t i = 1; i < width; ++i) cells.add(i, &columns[i - 1]);
  while (reader.read(fields)) {
    if (fields.size() != width)
      text.fail(fields.front().offset, "expected " + std::to_string(width) +
                                           " fields as in the header, found " +
                                           std::to_string(fields.size()));
    const Field& key = fields.front();
    if (key.text.empty())
      text.fail(key.offset, "expected a key in the first column, found an empty field");
    if (keys.size() >= 0xfffffffeu) text.failWhole("too many rows");
    // A key that is not part of the source text is copied into decodedKeys, because join() reads
    // it long after fields has been refilled.
    keys.push_back(text.holds(key.text) ? key.text : decodedKeys.keep(std::string(key.text)));
    keyOffsets.push_back(static_cast<std::uint32_t>(key.offset));
    cells.addRow(static_cast<unsigned>(keys.size() - 1), fields);
  }
  cells.finish();
}

void AttributeTable::join(unsigned count, const KeyOf& keyOf, bool byId, AttributeSet& into,
                          AttributeJoin& report) const {
  report = AttributeJoin();
  report.table = source->name();
  report.byId = byId;
  report.rows = static_cast<unsigned>(keys.size());
  // Must outlive index, whose keys may be views of the ids kept here.
  TextKeeper canonical;
  std::unordered_map<std::string_view, unsigned> index;
  index.reserve(keys.size());
  for (unsigned row = 0; row < keys.size(); ++row) {
    std::string_view key =
        byId ? canonicalId(keys[row], keyOffsets[row], *source, canonical) : keys[row];
    // When the key exists, emplace() leaves the first row in place, and at leads to its line for
    // the message.
    auto [at, fresh] = index.emplace(key, row);
    if (!fresh)
      source->fail(keyOffsets[row], "duplicate key " + quoteId(keys[row]) + " (first at line " +
                                        std::to_string(source->lineOf(keyOffsets[at->second])) +
                                        "); expected one row per node");
  }
  std::vector<AttributeColumn*> targets;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // Column 0 of the table is the file's second, counted from 1, so without a header name it
    // becomes "column 2".
    AttributeColumn* target = into.add(columns[c].name(), false, c + 2);
    // Set even if no row matches later, so that a number column does not end up as text.
    if (target) target->setKind(columns[c].kind());
    // Null is kept as well, so that targets[c] still belongs to columns[c].
    targets.push_back(target);
  }
  std::vector<bool> matched(keys.size(), false);
  for (unsigned entry = 0; entry < count; ++entry) {
    // Several entries may take one row. Labels A, A, B against rows A and C give 2 matched nodes,
    // 1 matched row and 1 unmatched row. The key is needed only for this look-up.
    auto found = index.find(keyOf(entry));
    if (found == index.end()) continue;
    unsigned row = found->second;
    matched[row] = true;
    ++report.matchedNodes;
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (targets[c]) copyCell(columns[c], row, *targets[c], entry);
  }
  for (unsigned row = 0; row < keys.size(); ++row) {
    if (matched[row]) {
      ++report.matchedRows;
      continue;
    }
    ++report.unmatchedRows;
    // Limits the listed rows only; unmatchedRows goes on counting.
    if (report.unmatched.size() < AttributeJoin::UNMATCHED_KEPT)
      report.unmatched.push_back(
          {source->name() + ":" + std::to_string(source->lineOf(keyOffsets[row])),
           std::string(keys[row])});
  }
}

}  // namespace vornis
