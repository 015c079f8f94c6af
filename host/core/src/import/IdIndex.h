#pragma once
#include <vornis/Node.h>
#include <cstdint>
#include <string_view>
#include <vector>

#include "TableTree.h"

namespace vornis {

/// Maps the ids of table rows to row numbers. When every id is a small
/// decimal integer the map is a plain array indexed by the id's value;
/// otherwise an open-addressing table of (hash tag, row) pairs, reserved
/// for all rows up front. Both avoid a node allocation per id and most key
/// comparisons, which made a node-based hash map the importers' bottleneck
/// on million-row tables.
class IdIndex {
 public:
  /// table.row(i).id is the id of row i; the table must outlive the index.
  explicit IdIndex(const TableTree& table);

  /// Adds row i (its id from the constructor); returns node::INVALID_ID, or the row
  /// that has the same id already.
  unsigned insert(unsigned row);
  /// The row with that id, or node::INVALID_ID.
  unsigned find(std::string_view id) const;

 private:
  static std::uint64_t hash(std::string_view text);

  const TableTree& rows;
  bool direct = false;
  std::vector<unsigned> byValue;     // direct: row by integer id
  std::vector<std::uint64_t> slots;  // hashed: tag << 32 | (row + 1); 0 = empty
  std::uint64_t mask = 0;
};

}  // namespace vornis
