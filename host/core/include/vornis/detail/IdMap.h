#pragma once
// Implementation detail of the public headers, not API: may change in any release.
#include <vornis/Node.h>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace vornis {

/// A value wrapped so that a vector of them can hand out references for
/// every T (a std::vector<bool> cannot).
template <typename T>
struct Slot {
  T value;
};

/// A hash map from element ids to values, open addressing with linear
/// probing in one flat array of (id, value) entries: no allocation per
/// entry, one cache line per look-up, and clearing frees one block. The key
/// node::INVALID_ID is never stored: it is the key of a free slot.
///
/// Costs: find, at, set and erase are O(1) expected (the table stays at most
/// half full); a growth rehashes every entry, amortised O(1) per insert.
/// forEach is O(table size): at least twice the entries, and more after
/// erasures, since the table never shrinks but by clear().
/// Invalidation: a pointer or reference to a value (from find or at) stays
/// valid until the next at, set, erase or clear: an insertion may grow and
/// rehash the table, an erasure moves later entries of its probe run back.
template <typename T>
class IdMap {
 public:
  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }

  /// The value stored under id, or null.
  const T* find(unsigned int id) const {
    if (count == 0 || id == node::INVALID_ID) return nullptr;
    for (std::size_t i = home(id);; i = (i + 1) & mask()) {
      if (table[i].key == id) return &table[i].value;
      if (table[i].key == node::INVALID_ID) return nullptr;
    }
  }
  T* find(unsigned int id) { return const_cast<T*>(static_cast<const IdMap*>(this)->find(id)); }

  /// Hints the processor to fetch the entry of id.
  void prefetch(unsigned int id) const {
    if (count != 0 && id != node::INVALID_ID) __builtin_prefetch(&table[home(id)]);
  }

  /// The value under id, inserted as fill when absent. id must not be node::INVALID_ID.
  T& at(unsigned int id, const T& fill) {
    if ((count + 1) * 2 > table.size()) grow();
    std::size_t i = home(id);
    while (table[i].key != id) {
      if (table[i].key == node::INVALID_ID) {
        table[i].key = id;
        table[i].value = fill;
        ++count;
        break;
      }
      i = (i + 1) & mask();
    }
    return table[i].value;
  }

  void set(unsigned int id, const T& value) {
    if (id != node::INVALID_ID) at(id, value) = value;
  }

  /// Removes id; the entries after it in its probe run move back.
  bool erase(unsigned int id) {
    if (count == 0 || id == node::INVALID_ID) return false;
    std::size_t i = home(id);
    while (table[i].key != id) {
      if (table[i].key == node::INVALID_ID) return false;
      i = (i + 1) & mask();
    }
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask(); table[j].key != node::INVALID_ID;
         j = (j + 1) & mask()) {
      std::size_t h = home(table[j].key);
      // The entry at j may fill the hole when its home is not in (hole, j].
      bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
      if (movable) {
        table[hole].key = table[j].key;
        table[hole].value = std::move(table[j].value);
        hole = j;
      }
    }
    table[hole].key = node::INVALID_ID;
    table[hole].value = T();
    --count;
    return true;
  }

  /// Drops every entry and the memory; costs the entries' destruction.
  void clear() {
    std::vector<Entry>().swap(table);
    count = 0;
    bits = 0;
  }

  /// Calls f(id, value) for every entry, in table order.
  template <typename F>
  void forEach(F&& f) const {
    for (const Entry& e : table)
      if (e.key != node::INVALID_ID) f(e.key, e.value);
  }

 private:
  struct Entry {
    unsigned int key = node::INVALID_ID;
    T value{};
  };

  std::size_t mask() const { return table.size() - 1; }
  std::size_t home(unsigned int id) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - bits));
  }
  void grow() {
    std::vector<Entry> old(table.empty() ? 16 : table.size() * 2);
    old.swap(table);
    bits = 0;
    while ((std::size_t(1) << bits) < table.size()) ++bits;
    for (Entry& e : old) {
      if (e.key == node::INVALID_ID) continue;
      std::size_t j = home(e.key);
      while (table[j].key != node::INVALID_ID) j = (j + 1) & mask();
      table[j].key = e.key;
      table[j].value = std::move(e.value);
    }
  }

  std::vector<Entry> table;
  std::size_t count = 0;
  unsigned int bits = 0;
};

}  // namespace vornis
