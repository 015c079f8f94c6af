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
/// parent id and a label. Id views point into the source text, or into
/// keep()'s storage for values that had to be decoded; labels go straight
/// into their compact store; the other columns go to attributes, indexed
/// by row. build() links every row to its parent through a hash map and
/// checks that the rows form one tree, failing with the ids at fault, then
/// joins an attribute table onto the rows' ids. A row costs 40 bytes plus
/// its label and its attributes: a large table's import peaks well below
/// the graph and its text together.
class TableTree {
 public:
  struct Row {
    std::string_view id;
    std::string_view parent;  // empty: a root
    std::uint32_t idOffset;   // texts above 4 GiB are refused
    std::uint32_t parentOffset;
  };
  /// The largest text whose offsets a row holds.
  static constexpr std::size_t MAX_TEXT = 0xffffffffu;

  TableTree() : parts(1) {}

  void reserve(std::size_t rows) { parts.back().reserve(rows); }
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
    parts.back().push_back({id, parent, static_cast<std::uint32_t>(idOffset),
                            static_cast<std::uint32_t>(parentOffset)});
    ++count;
  }
  std::size_t size() const { return count; }
  /// Row i; O(1) for a table read in one piece, O(log pieces) otherwise.
  const Row& row(std::size_t i) const;
  /// The rows in pieces, in row order (one piece but for appended tables).
  const std::vector<std::vector<Row>>& pieces() const { return parts; }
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

  std::vector<std::vector<Row>> parts;    // the rows, in pieces
  std::vector<std::size_t> partFirst{0};  // the first row of each piece
  std::size_t count = 0;
  TextKeeper decoded;
  ValueStore<std::string> labels;
};

}  // namespace vornis
