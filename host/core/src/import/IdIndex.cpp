/*
 * Finds table rows by id, through an array when the ids are small, dense integers and through a
 * hash table otherwise. The constructor only scans the ids and sizes the chosen store; rows become
 * findable one by one as they are inserted. Both stores hold row numbers, and the hashed one reads
 * the id text back from the table to confirm a match.
 */
#include "IdIndex.h"

#include "IntegerIdLinks.h"

namespace vornis {

namespace {

bool smallInteger(std::string_view text, std::uint32_t& value) {
  return IntegerIdLinks::smallInteger(text, value);
}

}  // namespace

IdIndex::IdIndex(const TableTree& rows) : rows(rows) {
  std::uint32_t largest = 0, value = 0;
  direct = true;
  for (const TableTree::Piece& piece : rows.pieces()) {
    for (const TableTree::Row& row : piece.rows) {
      if (!smallInteger(rows.textOf(piece, row.id), value)) {
        direct = false;
        break;
      }
      if (value > largest) largest = value;
    }
    if (!direct) break;
  }
  // Dense enough integer ids: an array. Otherwise a table at most half full.
  if (direct && largest <= 4 * rows.size() + 1024) {
    // With 1000 rows, ids up to 5024 still get an array. Widening before adding 1 keeps the
    // largest 32-bit id from wrapping to 0.
    byValue.assign(std::size_t(largest) + 1, node::INVALID_ID);
    return;
  }
  // Also reached when all ids are integers but too sparse.
  direct = false;
  // A power of two, so that the mask can replace a modulo: 1000 rows give 2048 slots. The spare
  // slots guarantee that a probe meets an empty one and ends.
  std::size_t size = 16;
  while (size < 2 * rows.size()) size *= 2;
  slots.assign(size, 0);
  mask = size - 1;
}

std::uint64_t IdIndex::hash(std::string_view text) {
  // FNV-1a, then a final mix so that the low bits (the slot) and the high
  // bits (the tag) both depend on every byte.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

unsigned IdIndex::insert(unsigned row) {
  std::string_view id = rows.row(row).id;
  if (direct) {
    std::uint32_t value = 0;
    // The result needs no check, as the constructor chose this mode only after every id had
    // parsed.
    smallInteger(id, value);
    unsigned& slot = byValue[value];
    if (slot != node::INVALID_ID) return slot;
    slot = row;
    return node::INVALID_ID;
  }
  std::uint64_t h = hash(id), tag = h >> 32;
  for (std::uint64_t at = h & mask;; at = (at + 1) & mask) {
    std::uint64_t entry = slots[at];
    if (entry == 0) {
      // Storing row + 1 keeps row 0 with a zero tag distinct from an empty slot.
      slots[at] = tag << 32 | (std::uint64_t(row) + 1);
      return node::INVALID_ID;
    }
    unsigned other = static_cast<unsigned>(entry & 0xFFFFFFFFu) - 1;
    // Equal tags do not prove equal ids, so the text decides.
    if ((entry >> 32) == tag && rows.row(other).id == id) return other;
  }
}

unsigned IdIndex::find(std::string_view id) const {
  if (direct) {
    std::uint32_t value = 0;
    // An id that does not fit the array cannot belong to a row.
    if (!smallInteger(id, value) || value >= byValue.size()) return node::INVALID_ID;
    return byValue[value];
  }
  std::uint64_t h = hash(id), tag = h >> 32;
  for (std::uint64_t at = h & mask;; at = (at + 1) & mask) {
    std::uint64_t entry = slots[at];
    if (entry == 0) return node::INVALID_ID;
    unsigned row = static_cast<unsigned>(entry & 0xFFFFFFFFu) - 1;
    if ((entry >> 32) == tag && rows.row(row).id == id) return row;
  }
}

}  // namespace vornis
