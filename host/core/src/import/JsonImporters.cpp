// The two JSON formats: a nested tree of {"name", "children"} objects and a
// table of {"id", "parent", "name"} rows. Both read tokens from JsonReader
// and keep their own nesting on explicit stacks.
#include <vornis/internal/TreeImporter.h>

#include <algorithm>
#include <unordered_map>

#include "AttributeTable.h"
#include "IdText.h"
#include "ImportRun.h"
#include "JsonMembers.h"
#include "JsonReader.h"
#include "PieceReading.h"
#include "SourceText.h"
#include "TableTree.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

bool isBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The two keys that can give a label; where an object has both, the callers rank "name" first.
bool isLabelKey(std::string_view key) {
  return key == "name" || key == "label";
}

// A label from a scalar value; fails for objects, arrays and booleans.
std::string_view readLabel(JsonReader& reader, JsonReader::Token token, SourceText& source,
                           std::string_view key) {
  // A number is taken as written, so 1.50 labels a node "1.50". The view may lie in the reader's
  // buffer, so callers copy or store it before the next token.
  if (token == JsonReader::STRING || token == JsonReader::NUMBER) return reader.value();
  // The reader's value is not updated by null and still holds the key, hence the explicit empty
  // label.
  if (token == JsonReader::NULL_VALUE) return {};
  source.fail(reader.offset(), "expected a string for \"" + std::string(key) + "\", found " +
                                   JsonReader::describe(token));
}

// Reads {"name": ..., "children": [...]} objects into tree, in preorder,
// their other scalar members into its attributes. The stack holds the open
// objects; insideChildren tells whether the token stream is in the children
// array of the top one. ids, when given, gets each node's "id" (as a table
// id is compared), for a join.
void readNested(JsonReader& reader, SourceText& source, TreeAssembly& tree, JsonMembers& members,
                std::vector<std::string>* ids) {
  if (isBlank(source.text())) source.failWhole("empty input; expected a JSON object");
  JsonReader::Token token = reader.next();
  if (token != JsonReader::BEGIN_OBJECT)
    source.fail(reader.offset(), std::string("expected an object with \"name\" and \"children\""
                                             " at the top, found ") +
                                     JsonReader::describe(token));
  std::vector<unsigned> open{tree.addNode(node::INVALID_ID)};
  std::vector<bool> namedByName{false};
  std::vector<unsigned> memberCount{0};
  bool insideChildren = false;
  TextKeeper canonical;
  while (!open.empty()) {
    token = reader.next();
    if (insideChildren) {
      if (token == JsonReader::BEGIN_OBJECT) {
        open.push_back(tree.addNode(open.back()));
        namedByName.push_back(false);
        memberCount.push_back(0);
        insideChildren = false;
      } else if (token == JsonReader::END_ARRAY) {
        insideChildren = false;
      } else {
        source.fail(reader.offset(), std::string("expected an object in \"children\", found ") +
                                         JsonReader::describe(token));
      }
      continue;
    }
    if (token == JsonReader::END_OBJECT) {
      open.pop_back();
      namedByName.pop_back();
      memberCount.pop_back();
      insideChildren = !open.empty();
      continue;
    }
    // token is a KEY: the reader guarantees it inside an object.
    std::string_view key = reader.value();
    unsigned position = memberCount.back()++;
    if (isLabelKey(key)) {
      bool isName = key == "name";
      std::string keyCopy(key);
      std::string_view label = readLabel(reader, reader.next(), source, keyCopy);
      // "name" wins over "label" whatever their order.
      if (isName || !namedByName.back()) tree.labels[open.back()].assign(label);
      if (isName) namedByName.back() = true;
    } else if (key == "children") {
      token = reader.next();
      if (token == JsonReader::BEGIN_ARRAY) {
        insideChildren = true;
      } else if (token != JsonReader::NULL_VALUE) {
        source.fail(reader.offset(), std::string("expected an array for \"children\", found ") +
                                         JsonReader::describe(token));
      }
    } else if (key == "id" || key == "parent") {
      bool isId = key == "id";
      token = reader.next();
      if (isId && ids && (token == JsonReader::STRING || token == JsonReader::NUMBER)) {
        ids->resize(tree.size());
        (*ids)[open.back()] = canonicalId(reader.value(), reader.offset(), source, canonical);
        canonical.clear();
      }
      reader.skipValue(token);
    } else {
      members.read(reader, position, open.back());
    }
  }
  reader.next();  // fails unless the input ends here
}

// An id as text, compared by value when it is a number (see canonicalId).
std::string_view idText(JsonReader& reader, SourceText& source, TableTree& table) {
  std::string_view text = reader.value();
  std::string_view id = canonicalId(text, reader.offset(), source, table.keeper());
  if (id.data() == text.data() && !reader.valueIsInSource()) return table.keep(std::string(text));
  return id;
}

enum class RowKey { ID, PARENT, NAME, LABEL, OTHER };

RowKey classify(std::string_view key) {
  if (key == "id") return RowKey::ID;
  if (key == "parent") return RowKey::PARENT;
  if (key == "name") return RowKey::NAME;
  if (key == "label") return RowKey::LABEL;
  return RowKey::OTHER;
}

void readRow(JsonReader& reader, SourceText& source, TableTree& table, JsonMembers& members) {
  std::size_t rowStart = reader.offset();
  const unsigned entry = static_cast<unsigned>(table.size());
  unsigned position = 0;
  struct {
    std::string_view id, parent, label;
    std::size_t idOffset, parentOffset;
  } row{{}, {}, {}, rowStart, rowStart};
  bool hasId = false, namedByName = false;
  for (;;) {
    JsonReader::Token token = reader.next();
    if (token == JsonReader::END_OBJECT) break;
    // Classify the key before the next token, which may reuse its buffer.
    RowKey key = classify(reader.value());
    if (key == RowKey::OTHER) {
      members.read(reader, position++, entry);
      continue;
    }
    ++position;
    token = reader.next();
    switch (key) {
      case RowKey::ID:
        if (token != JsonReader::STRING && token != JsonReader::NUMBER)
          source.fail(reader.offset(),
                      std::string("expected a string or a number for \"id\", found ") +
                          JsonReader::describe(token));
        row.id = idText(reader, source, table);
        row.idOffset = reader.offset();
        if (row.id.empty()) source.fail(row.idOffset, "expected an id, found an empty string");
        hasId = true;
        break;
      case RowKey::PARENT:
        if (token != JsonReader::STRING && token != JsonReader::NUMBER &&
            token != JsonReader::NULL_VALUE)
          source.fail(reader.offset(),
                      std::string("expected a string, a number or null for \"parent\", found ") +
                          JsonReader::describe(token));
        row.parent =
            token == JsonReader::NULL_VALUE ? std::string_view() : idText(reader, source, table);
        row.parentOffset = reader.offset();
        break;
      case RowKey::NAME:
      case RowKey::LABEL: {
        std::string_view label =
            readLabel(reader, token, source, key == RowKey::NAME ? "name" : "label");
        if (!reader.valueIsInSource()) label = table.keep(std::string(label));
        if (key == RowKey::NAME || !namedByName) row.label = label;
        namedByName = namedByName || key == RowKey::NAME;
        break;
      }
      case RowKey::OTHER:
        break;
    }
  }
  if (!hasId) source.fail(rowStart, "expected an \"id\" member in this object");
  if (row.label.empty() && !namedByName) row.label = row.id;
  table.add(row.id, row.parent, row.label, row.idOffset, row.parentOffset);
}

// Reads rows from the reader's next token on, up to the first one that
// starts at or after end (stop: where it starts) or the end of the array
// (stop: the end of the text, which must follow it).
std::size_t readRows(JsonReader& reader, SourceText& source, std::size_t end, TableTree& table,
                     JsonMembers& members, std::size_t* start = nullptr) {
  for (;;) {
    JsonReader::Token token = reader.next();
    if (start) {
      *start = reader.offset();
      start = nullptr;
    }
    if (token == JsonReader::END_ARRAY) break;
    if (token != JsonReader::BEGIN_OBJECT)
      source.fail(reader.offset(), std::string("expected an object for each row, found ") +
                                       JsonReader::describe(token));
    if (reader.offset() >= end) return reader.offset();
    readRow(reader, source, table, members);
  }
  reader.next();  // fails unless the input ends here
  return source.text().size();
}

// The first place at or after at that looks like the start of a row: a
// '{' after a ',' (and blanks). A guess: it may lie inside a string.
std::size_t rowStartFrom(std::string_view text, std::size_t at) {
  for (std::size_t i = std::max<std::size_t>(at, 1); i < text.size(); ++i) {
    if (text[i] != '{') continue;
    std::size_t k = i;
    while (k > 0 && (text[k - 1] == ' ' || text[k - 1] == '\n' || text[k - 1] == '\r' ||
                     text[k - 1] == '\t'))
      --k;
    if (k > 0 && text[k - 1] == ',') return i;
  }
  return text.size();
}

// A stretch of a JSON table read on its own, with its own attributes.
struct JsonPiece {
  std::size_t start = 0, stop = 0;
  bool failed = false;
  std::string error;
  TableTree table;
};

// The rows after the array's '[' on several threads (see PieceReading),
// joined in order into table; false (nothing read into table) when the
// pieces' attributes would pass the limit, which the serial reader names.
bool readRowsInPieces(SourceText& source, std::size_t begin, std::size_t count, unsigned threads,
                      TableTree& table, bool keepAttributes) {
  auto read = [&](JsonPiece& piece, std::size_t from, std::size_t end, SourceText& text) {
    const std::size_t rows = (end > from ? end - from : 0) / 32 + 16;
    piece.table.setText(text.text());
    piece.table.reserve(rows);
    piece.table.reserveLabels(rows);
    piece.start = piece.stop = from;
    if (from >= text.text().size()) return;
    // The first piece reads the array's '[' again, the others start after a ','.
    JsonReader reader = from == begin ? JsonReader(text) : JsonReader(text, from);
    if (from == begin) reader.next();
    JsonMembers members(piece.table.attributes, keepAttributes);
    piece.stop = readRows(reader, text, end, piece.table, members, &piece.start);
  };
  std::vector<JsonPiece> pieces = PieceReading::read<JsonPiece>(
      source, source.progress(), begin, count, threads,
      [&](std::size_t at) { return rowStartFrom(source.text(), at); }, read);
  // The columns by source name, in the order the serial reader makes them.
  std::vector<std::string> names;
  std::unordered_map<std::string, std::vector<AttributeColumn*>> byName;
  for (JsonPiece& piece : pieces) {
    if (piece.table.attributes.full()) return false;
    for (std::size_t c = 0; c < piece.table.attributes.size(); ++c) {
      AttributeColumn& column = piece.table.attributes[c];
      auto found = byName.find(column.sourceName());
      if (found == byName.end()) {
        names.push_back(column.sourceName());
        found = byName.emplace(column.sourceName(), std::vector<AttributeColumn*>()).first;
      }
      found->second.push_back(&column);
    }
  }
  if (names.size() > AttributeSet::MAX_ATTRIBUTES) return false;
  // A member of different types in different pieces is text in all.
  for (const std::string& name : names) {
    std::vector<AttributeColumn*>& columns = byName[name];
    AttributeColumn::Kind kind = AttributeColumn::Kind::NONE;
    bool mixed = false;
    for (AttributeColumn* column : columns) {
      if (column->kind() == AttributeColumn::Kind::NONE) continue;
      mixed = mixed || (kind != AttributeColumn::Kind::NONE && column->kind() != kind);
      kind = column->kind();
    }
    if (mixed)
      for (AttributeColumn* column : columns) column->convertToText();
  }
  std::size_t rows = 0, labelBytes = 0;
  for (const JsonPiece& piece : pieces) {
    rows += piece.table.size();
    labelBytes += piece.table.labelBytes();
  }
  table.reserveLabels(rows);
  table.reserveLabelText(labelBytes);
  std::vector<AttributeColumn*> targets;
  for (const std::string& name : names) {
    AttributeColumn* slot = nullptr;
    targets.push_back(table.attributes.member(name, slot));
    targets.back()->reserve(static_cast<unsigned>(rows));
  }
  for (JsonPiece& piece : pieces) {
    const unsigned first = static_cast<unsigned>(table.size());
    for (std::size_t c = 0; c < piece.table.attributes.size(); ++c) {
      AttributeColumn& column = piece.table.attributes[c];
      std::size_t at =
          std::size_t(std::find(names.begin(), names.end(), column.sourceName()) - names.begin());
      targets[at]->append(column, first);
    }
    table.append(std::move(piece.table));
  }
  return true;
}

void readTable(JsonReader& reader, SourceText& source, TableTree& table, JsonMembers& members,
               const ImportContext& context) {
  if (isBlank(source.text())) source.failWhole("empty input; expected a JSON array");
  if (source.text().size() > TableTree::MAX_TEXT)
    source.failWhole("too large; expected at most 4 GiB");
  JsonReader::Token token = reader.next();
  if (token != JsonReader::BEGIN_ARRAY)
    source.fail(reader.offset(), std::string("expected an array of objects at the top, found ") +
                                     JsonReader::describe(token));
  table.setText(source.text());
  const unsigned threads = PieceReading::threadsOf(context.plan);
  table.threads = threads;
  const std::size_t begin = reader.offset() + 1;  // after the '['
  const std::size_t pieces =
      PieceReading::pieceCount(source.text().size() - begin, context.plan, threads);
  if (pieces > 1 && readRowsInPieces(source, begin, pieces, threads, table, context.keepAttributes))
    return;
  // A row takes at least ~10 bytes ({"id":1},); reserving on that guess
  // avoids most regrowth of the row vector.
  table.reserve(source.text().size() / 32 + 16);
  readRows(reader, source, std::string_view::npos, table, members);
}

// Joins the context's table onto a nested tree: by the nodes' "id" members
// when any node has one, else by label.
void joinNested(const ImportContext& context, TreeAssembly& tree,
                const std::vector<std::string>& ids, ImportResult& result) {
  if (!context.table) return;
  if (ids.empty()) {
    context.table->join(
        tree.size(), [&](unsigned i) { return std::string_view(tree.labels[i]); }, false,
        tree.attributes, result.join);
    return;
  }
  context.table->join(
      tree.size(),
      [&](unsigned i) { return i < ids.size() ? std::string_view(ids[i]) : std::string_view(); },
      true, tree.attributes, result.join);
}

}  // namespace

ImportResult importJsonNestedText(std::string_view text, const std::string& sourceName,
                                  PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::JSON_NESTED, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress);
    JsonReader reader(source);
    TreeAssembly tree;
    JsonMembers members(tree.attributes, context.keepAttributes);
    std::vector<std::string> ids;
    readNested(reader, source, tree, members, context.table ? &ids : nullptr);
    joinNested(context, tree, ids, result);
    return assembleTree(tree, result);
  });
}

ImportResult importJsonNested(std::string_view text, const std::string& sourceName,
                              PluginProgress* progress) {
  return importJsonNestedText(text, sourceName, progress, ImportContext());
}

ImportResult importJsonTableText(std::string_view text, std::string* owner,
                                 const std::string& sourceName, PluginProgress* progress,
                                 const ImportContext& context) {
  return runImport(TreeFormat::JSON_TABLE, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress, owner);
    JsonReader reader(source);
    TableTree table;
    JsonMembers members(table.attributes, context.keepAttributes);
    readTable(reader, source, table, members, context);
    return table.build(source, context, result);
  });
}

ImportResult importJsonTable(std::string_view text, const std::string& sourceName,
                             PluginProgress* progress) {
  return importJsonTableText(text, nullptr, sourceName, progress, ImportContext());
}

}  // namespace vornis
