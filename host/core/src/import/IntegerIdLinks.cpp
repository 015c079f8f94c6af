/*
 * Turns the parent ids of a table into parent row numbers by array lookup instead of hashing. A
 * first parallel pass bets that each id equals its row number; if one does not, a second pass
 * parses the ids into values, a third records the first row of each value, and a fourth resolves
 * parents and finds faults. Later passes read what earlier ones wrote, so each relies on
 * WorkerThreads::run returning only once its pieces are done.
 */
#include "IntegerIdLinks.h"

#include <algorithm>
#include <atomic>

#include "../parallel/WorkerThreads.h"

namespace vornis {

IntegerIdLinks::Outcome IntegerIdLinks::link(const TableTree& table, unsigned threads,
                                             std::vector<unsigned>& parents) {
  Outcome outcome;
  const std::vector<TableTree::Piece>& pieces = table.pieces();
  const std::size_t rows = table.size();
  // Row number at which each piece starts: pieces of 3 and 2 rows give 0, 3, 5.
  std::vector<std::size_t> first(pieces.size() + 1, 0);
  for (std::size_t p = 0; p < pieces.size(); ++p) first[p + 1] = first[p] + pieces[p].rows.size();
  // The common case first: the ids are the row numbers, so each parent's
  // value is its row. One pass, no table by value.
  std::atomic<bool> rowNumbers{true}, integers{true};
  // One slot per piece, so threads record faults without a lock; the minimum over the slots is
  // then the first faulty row of the table, whatever order the pieces ran in.
  std::vector<unsigned> unknown(pieces.size(), node::INVALID_ID);
  parents.assign(rows, node::INVALID_ID);
  WorkerThreads::run(pieces.size(), threads, [&](std::size_t p) {
    std::size_t i = first[p];
    for (const TableTree::Row& row : pieces[p].rows) {
      std::uint32_t value = 0;
      const std::string_view id = table.textOf(pieces[p], row.id);
      if (!smallInteger(id, value) || value != i) {
        rowNumbers = false;
        // Only an early way out: the next pass checks each id again before its value is used.
        integers = integers && smallInteger(id, value);
        return;
      }
      const std::string_view parentId = table.textOf(pieces[p], row.parent);
      if (!parentId.empty()) {
        // Ids equal row numbers here, so a value below rows is an existing row: with 3 rows,
        // parent "2" links and "3" is unknown.
        unsigned parent = smallInteger(parentId, value) && value < rows ? value : node::INVALID_ID;
        if (parent == node::INVALID_ID && unknown[p] == node::INVALID_ID)
          unknown[p] = static_cast<unsigned>(i);
        parents[i] = parent;
      }
      ++i;
      if ((i & 1023) == 0 && !rowNumbers.load(std::memory_order_relaxed)) return;
    }
  });
  if (rowNumbers) {
    outcome.applies = true;
    outcome.unknownParent = *std::min_element(unknown.begin(), unknown.end());
    return outcome;
  }
  // parents may already hold links from the abandoned pass, so it means nothing unless applies is
  // true.
  if (!integers) return outcome;
  // The abandoned pass may have left rows here that are no fault under the real ids.
  std::fill(unknown.begin(), unknown.end(), node::INVALID_ID);
  // Each row's id value, and the largest.
  std::vector<std::uint32_t> values(rows);
  std::vector<std::uint32_t> largest(pieces.size(), 0);
  WorkerThreads::run(pieces.size(), threads, [&](std::size_t p) {
    std::uint32_t* value = values.data() + first[p];
    std::uint32_t most = 0;
    for (const TableTree::Row& row : pieces[p].rows) {
      if (!smallInteger(table.textOf(pieces[p], row.id), *value)) {
        integers = false;
        return;
      }
      most = std::max(most, *value++);
      if (!integers.load(std::memory_order_relaxed)) return;
    }
    largest[p] = most;
  });
  if (!integers) return outcome;
  const std::uint32_t most = *std::max_element(largest.begin(), largest.end());
  // Bounds the array below when ids are sparse: 10 rows allow a largest id of 1064.
  if (most > 4 * rows + 1024) return outcome;
  outcome.applies = true;
  // The row of each id value: the first row that has it (a minimum, so
  // that the threads' order does not matter).
  std::vector<unsigned> byValue(std::size_t(most) + 1, node::INVALID_ID);
  unsigned* rowOf = byValue.data();
  WorkerThreads::run(pieces.size(), threads, [&](std::size_t p) {
    for (std::size_t i = first[p]; i < first[p + 1]; ++i) {
      unsigned* slot = rowOf + values[i];
      unsigned seen = __atomic_load_n(slot, __ATOMIC_RELAXED);
      const unsigned row = static_cast<unsigned>(i);
      // A failed exchange reloads seen, so the loop ends once this row is stored or a smaller one
      // is there.
      while (row < seen && !__atomic_compare_exchange_n(slot, &seen, row, true, __ATOMIC_RELAXED,
                                                        __ATOMIC_RELAXED)) {
      }
    }
  });
  // Each piece's first duplicate and first unknown parent.
  std::vector<unsigned> duplicate(pieces.size(), node::INVALID_ID);
  parents.assign(rows, node::INVALID_ID);
  WorkerThreads::run(pieces.size(), threads, [&](std::size_t p) {
    std::size_t i = first[p];
    for (const TableTree::Row& row : pieces[p].rows) {
      const unsigned at = static_cast<unsigned>(i);
      // Ids 5, 7, 5 leave row 0 in slot 5, so row 2 is the duplicate.
      if (duplicate[p] == node::INVALID_ID && rowOf[values[i]] != at) duplicate[p] = at;
      const std::string_view parentId = table.textOf(pieces[p], row.parent);
      if (!parentId.empty()) {
        std::uint32_t value = 0;
        unsigned parent =
            smallInteger(parentId, value) && value <= most ? rowOf[value] : node::INVALID_ID;
        if (parent == node::INVALID_ID && unknown[p] == node::INVALID_ID) unknown[p] = at;
        parents[i] = parent;
      }
      ++i;
    }
  });
  outcome.duplicate = *std::min_element(duplicate.begin(), duplicate.end());
  if (outcome.duplicate != node::INVALID_ID)
    outcome.firstOfDuplicate = rowOf[values[outcome.duplicate]];
  else
    outcome.unknownParent = *std::min_element(unknown.begin(), unknown.end());
  return outcome;
}

}  // namespace vornis
