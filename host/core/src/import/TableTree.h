#pragma once
#include <vornis/detail/ValueStore.h>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AttributeSet.h"
#include "ImportContext.h"
#include "TextKeeper.h"

namespace vornis {

class Graph;
class SourceText;
struct ImportResult;

/// The rows of a table format (JSON table, CSV, TSV): each an id, maybe a
/// parent id and a label. Ids are kept as places in the source text (a
/// row costs 16 bytes), or, for values that had to be decoded or made
/// canonical, as views into keep()'s storage; labels go straight into
/// their compact store; the other columns go to attributes, indexed by
/// row. build() links every row to its parent and checks that the rows
/// form one tree, failing with the ids at fault, then joins an attribute
/// table onto the rows' ids. A large table's import peaks well below the
/// graph and its text together.
class TableTree {
 public:
  /// A row's id and parent as given to add(), with where they are written.
  struct RowView {
    std::string_view id;
    std::string_view parent;  // empty: a root
    std::size_t idOffset;
    std::size_t parentOffset;
  };
  /// A text of a row: at `at` of the source text, written there or one
  /// byte later (QUOTED: after a quote), or entry `at` of its piece's kept
  /// texts (KEPT).
  struct Text {
    std::uint32_t at;
    std::uint32_t length;  // with the flags
  };
  struct Row {
    Text id, parent;
  };
  /// A text that does not lie in the source as written, and where it is written.
  struct Kept {
    std::string_view text;
    std::size_t offset;
  };
  /// Rows read together, with the texts they keep apart.
  struct Piece {
    std::vector<Row> rows;
    std::vector<Kept> kept;
  };
  /// The largest text whose offsets a row holds.
  static constexpr std::size_t MAX_TEXT = 0xffffffffu;

  TableTree() : parts(1) {}

  /// The text the ids lie in (the source's); before the first add().
  void setText(std::string_view source) { text = source; }
  void reserve(std::size_t rows) { parts.back().rows.reserve(rows); }
  /// Prepares the labels for rows (a dense store from the start).
  void reserveLabels(std::size_t rows) {
    labels.reserve(rows, static_cast<unsigned>(std::min<std::size_t>(rows, MAX_TEXT)));
  }
  /// Prepares the labels for bytes more characters; labelBytes() tells
  /// how many they hold.
  void reserveLabelText(std::size_t bytes) { labels.reserveText(bytes); }
  std::size_t labelBytes() const { return labels.arenaBytes(); }
  void add(std::string_view id, std::string_view parent, std::string_view label,
           std::size_t idOffset, std::size_t parentOffset) {
    labels.set(static_cast<unsigned>(count), label);
    Piece& piece = parts.back();
    piece.rows.push_back({place(piece, id, idOffset), place(piece, parent, parentOffset)});
    ++count;
  }
  std::size_t size() const { return count; }
  /// Row i; O(1) for a table read in one piece, O(log pieces) otherwise.
  RowView row(std::size_t i) const;
  /// The rows in pieces, in row order (one piece but for appended tables).
  const std::vector<Piece>& pieces() const { return parts; }
  /// A row's id or parent text, in its piece.
  std::string_view textOf(const Piece& piece, Text t) const {
    if (t.length & KEPT) return piece.kept[t.at].text;
    return text.substr(t.at, t.length & LENGTH);
  }
  /// Takes the rows, labels and decoded texts of part, a table read from a
  /// later stretch of the same text, as its next rows (its attributes are
  /// the caller's to merge). O(part's rows) for the labels; the rows move.
  void append(TableTree&& part);
  /// Stores a decoded value for the lifetime of this table.
  std::string_view keep(std::string value) { return decoded.keep(std::move(value)); }
  TextKeeper& keeper() { return decoded; }
  /// The attributes of the rows, entry i being row i.
  AttributeSet attributes;
  /// Threads for the checks of build() (1: the calling thread only).
  unsigned threads = 1;

  /// The graph of the rows, in row order, with their attributes (listed in
  /// result). Throws ImportFailure for no rows, a duplicate id, an unknown
  /// parent, no or several roots, or a cycle; the context's table is joined
  /// onto the ids. The rows are consumed, and the source text released (see
  /// SourceText), before the graph is built.
  Graph* build(SourceText& source, const ImportContext& context, ImportResult& result);

 private:
  std::vector<unsigned> linkParents(const SourceText& source) const;
  [[noreturn]] void failDuplicate(const SourceText& source, unsigned i, unsigned first) const;
  [[noreturn]] void failUnknownParent(const SourceText& source, unsigned i) const;
  void checkSingleRoot(const SourceText& source, const std::vector<unsigned>& parents) const;
  void checkAcyclic(const SourceText& source, const std::vector<unsigned>& parents) const;

  static constexpr std::uint32_t KEPT = 0x80000000u, QUOTED = 0x40000000u, LENGTH = 0x3fffffffu;
  /// Where value (written at offset) is: in the text, else kept apart.
  Text place(Piece& piece, std::string_view value, std::size_t offset) {
    if (value.empty()) return {static_cast<std::uint32_t>(offset), 0};
    const bool inText = value.data() >= text.data() && value.size() <= LENGTH &&
                        value.data() + value.size() <= text.data() + text.size();
    const std::size_t at = inText ? std::size_t(value.data() - text.data()) : 0;
    if (inText && (at == offset || at == offset + 1))
      return {static_cast<std::uint32_t>(at),
              static_cast<std::uint32_t>(value.size()) | (at == offset ? 0u : QUOTED)};
    piece.kept.push_back({value, offset});
    return {static_cast<std::uint32_t>(piece.kept.size() - 1), KEPT};
  }
  RowView viewOf(const Piece& piece, const Row& r) const;

  std::string_view text;
  std::vector<Piece> parts;               // the rows, in pieces
  std::vector<std::size_t> partFirst{0};  // the first row of each piece
  std::size_t count = 0;
  TextKeeper decoded;
  ValueStore<std::string> labels;
};

}  // namespace vornis
