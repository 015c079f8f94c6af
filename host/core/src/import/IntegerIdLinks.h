#pragma once
#include <vornis/Node.h>
#include <vector>

#include "TableTree.h"

namespace vornis {

/// Links the rows of a table to their parents when every id is a small
/// canonical decimal integer ("7", not "07"; at most nine digits) and the
/// largest is at most four times the rows (plus 1024): through an array
/// indexed by the id's value, built and read on several threads, one piece
/// of the table each. Any other table is IdIndex's. The same ids give the
/// same links and the same first fault as IdIndex would.
///
/// Cost: O(rows + largest id) time over the threads, 4 bytes per row and
/// per possible id.
class IntegerIdLinks {
 public:
  struct Outcome {
    bool applies = false;  ///< false: not such ids; nothing was linked
    /// The first row whose id an earlier row has, and that earlier row.
    unsigned duplicate = node::INVALID_ID;
    unsigned firstOfDuplicate = node::INVALID_ID;
    /// Without duplicates: the first row whose parent is no row's id.
    unsigned unknownParent = node::INVALID_ID;
  };

  /// Fills parents (row -> parent row, node::INVALID_ID for a root) when
  /// the ids qualify and no fault is found.
  static Outcome link(const TableTree& table, unsigned threads, std::vector<unsigned>& parents);

  /// Whether text is such an id; value is its value.
  static bool smallInteger(std::string_view text, std::uint32_t& value) {
    if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1)) return false;
    value = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return true;
  }
};

}  // namespace vornis
