// CSV and TSV: a header row naming the columns, then one row per node.
// Quoted fields follow RFC 4180 ("" inside quotes is one quote; a quoted
// field may hold delimiters and line breaks).
#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <cctype>

#include "IdText.h"
#include "ImportRun.h"
#include "SourceText.h"
#include "TableTree.h"
#include "TextImport.h"

namespace vornis {

namespace {

struct Field {
  std::string_view text;
  std::size_t offset;
};

class RecordReader {
 public:
  RecordReader(SourceText& source, char delimiter, TableTree& table)
      : source(source), text(source.text()), delimiter(delimiter), table(table) {}

  bool atEnd() const { return at >= text.size(); }
  std::size_t position() const { return at; }

  /// Reads the next record into fields; false at the end of the input.
  /// Empty lines are skipped.
  bool read(std::vector<Field>& fields) {
    fields.clear();
    while (at < text.size() && isLineEnd(at)) skipLineEnd();
    if (at >= text.size()) return false;
    source.progressAt(at);
    for (;;) {
      fields.push_back(text[at] == '"' ? readQuoted() : readPlain());
      if (at >= text.size()) return true;
      char c = text[at];
      if (c == delimiter) {
        ++at;
        if (at >= text.size()) {  // a delimiter ends the input: one empty field
          fields.push_back({{}, at});
          return true;
        }
        continue;
      }
      skipLineEnd();  // readers stop only at a line end
      return true;
    }
  }

 private:
  char next(std::size_t i) const { return i + 1 < text.size() ? text[i + 1] : '\0'; }
  // "\n", "\r\n" and a bare "\r" (old Mac files) all end a line.
  bool isLineEnd(std::size_t i) const { return text[i] == '\n' || text[i] == '\r'; }
  void skipLineEnd() { at += text[at] == '\r' && next(at) == '\n' ? 2 : 1; }

  Field readPlain() {
    std::size_t start = at;
    while (at < text.size() && text[at] != delimiter && !isLineEnd(at)) ++at;
    return {text.substr(start, at - start), start};
  }

  Field readQuoted() {
    std::size_t start = at++;
    std::size_t contentStart = at;
    std::string decoded;
    bool escaped = false;
    for (;;) {
      std::size_t quote = text.find('"', at);
      if (quote == std::string_view::npos)
        source.fail(start, "unterminated quoted field; expected a closing '\"'");
      if (next(quote) == '"') {  // "" stands for one quote
        decoded.append(text.substr(at, quote + 1 - at));
        at = quote + 2;
        escaped = true;
        continue;
      }
      decoded.append(text.substr(at, quote - at));
      at = quote + 1;
      break;
    }
    if (at < text.size() && text[at] != delimiter && !isLineEnd(at))
      source.fail(at, std::string("expected ") + delimiterName() +
                          " or the end of the line after a closing quote");
    std::string_view value =
        escaped ? table.keep(std::move(decoded)) : text.substr(contentStart, at - 1 - contentStart);
    return {value, start};
  }

  const char* delimiterName() const {
    return delimiter == '\t' ? "a tab" : delimiter == ';' ? "';'" : "','";
  }

  SourceText& source;
  std::string_view text;
  char delimiter;
  TableTree& table;
  std::size_t at = 0;
};

constexpr std::size_t LONGEST_COLUMN_NAME = 10;  // "parentnode"

// Lower case without '_', '-' and spaces: "Parent_ID" -> "parentid". A
// name longer than every column name is cut there (it matches none), so a
// huge header field costs one pass.
std::string normalizedName(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '_' || c == '-' || c == ' ' || c == '\t' || c == '\r') continue;
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (out.size() > LONGEST_COLUMN_NAME) break;
  }
  return out;
}

int findColumn(const std::vector<std::string>& header, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return static_cast<int>(i);
  }
  return -1;
}

char chooseDelimiter(std::string_view text, char delimiter) {
  if (delimiter != ',') return delimiter;
  std::string_view firstLine = text.substr(0, text.find_first_of("\r\n"));
  bool hasComma = firstLine.find(',') != std::string_view::npos;
  return !hasComma && firstLine.find(';') != std::string_view::npos ? ';' : ',';
}

void readTable(SourceText& source, char delimiter, TableTree& table) {
  if (source.text().size() > TableTree::MAX_TEXT)
    source.failWhole("too large; expected at most 4 GiB");
  RecordReader reader(source, delimiter, table);
  std::vector<Field> fields;
  if (!reader.read(fields)) source.failWhole("empty input; expected a header row");
  const std::vector<Field> header = fields;
  std::vector<std::string> names;
  for (const Field& field : header) names.push_back(normalizedName(field.text));
  int idColumn = findColumn(names, {"id", "nodeid", "node", "key"});
  int parentColumn = findColumn(names, {"parent", "parentid", "pid", "parentnode"});
  int labelColumn = findColumn(names, {"name", "label", "title"});
  if (idColumn < 0)
    source.fail(header.front().offset,
                "expected a header naming an id column (id, node_id or key)");
  if (parentColumn < 0)
    source.fail(header.front().offset,
                "expected a header naming a parent column (parent, parent_id or parentId)");
  table.reserve(source.text().size() / 16 + 16);
  while (reader.read(fields)) {
    if (fields.size() != header.size())
      source.fail(fields.front().offset, "expected " + std::to_string(header.size()) +
                                             " fields as in the header, found " +
                                             std::to_string(fields.size()));
    const Field& id = fields[idColumn];
    if (id.text.empty()) source.fail(id.offset, "expected an id, found an empty field");
    const Field& parent = fields[parentColumn];
    std::string_view label = labelColumn >= 0 ? fields[labelColumn].text : id.text;
    table.add(canonicalId(id.text, id.offset, source, table),
              canonicalId(parent.text, parent.offset, source, table), label, id.offset,
              parent.offset);
  }
}

}  // namespace

ImportResult importDelimitedText(std::string_view text, std::string* owner, char delimiter,
                                 const std::string& sourceName, PluginProgress* progress) {
  TreeFormat format = delimiter == '\t' ? TreeFormat::TSV : TreeFormat::CSV;
  return runImport(format, sourceName, text.size(), [&] {
    SourceText source(withoutBom(text), sourceName, progress, owner);
    TableTree table;
    readTable(source, chooseDelimiter(source.text(), delimiter), table);
    return table.build(source);
  });
}

ImportResult importDelimited(std::string_view text, char delimiter, const std::string& sourceName,
                             PluginProgress* progress) {
  return importDelimitedText(text, nullptr, delimiter, sourceName, progress);
}

}  // namespace vornis
