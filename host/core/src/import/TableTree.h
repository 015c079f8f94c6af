#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class Graph;
class SourceText;

/// The rows of a table format (JSON table, CSV, TSV): each an id, maybe a
/// parent id and a label. Views point into the source text, or into
/// keep()'s storage for values that had to be decoded. build() links every
/// row to its parent through a hash map and checks that the rows form one
/// tree, failing with the ids at fault.
class TableTree {
 public:
  struct Row {
    std::string_view id;
    std::string_view parent;  // empty: a root
    std::string_view label;
    std::size_t idOffset;
    std::size_t parentOffset;
  };

  void reserve(std::size_t rows) { rows_.reserve(rows); }
  void add(const Row& row) { rows_.push_back(row); }
  std::size_t size() const { return rows_.size(); }
  /// Stores a decoded value for the lifetime of this table.
  std::string_view keep(std::string value);

  /// The graph of the rows, in row order. Throws ImportFailure for no rows,
  /// a duplicate id, an unknown parent, no or several roots, or a cycle.
  Graph* build(const SourceText& source) const;

 private:
  std::vector<unsigned> linkParents(const SourceText& source) const;
  void checkSingleRoot(const SourceText& source, const std::vector<unsigned>& parents) const;
  void checkAcyclic(const SourceText& source, const std::vector<unsigned>& parents) const;

  std::vector<Row> rows_;
  std::deque<std::string> decoded;
};

}  // namespace vornis
