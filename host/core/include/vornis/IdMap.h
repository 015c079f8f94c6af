#pragma once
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
/// probing in two flat arrays: no allocation per entry, and clearing frees
/// two blocks. The key 4294967295 (the invalid id) is never stored.
template <typename T>
class IdMap {
 public:
  static constexpr unsigned int EMPTY = 4294967295u;

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }

  /// The value stored under id, or null.
  const T* find(unsigned int id) const {
    if (count == 0 || id == EMPTY) return nullptr;
    for (std::size_t i = home(id);; i = (i + 1) & mask()) {
      if (keys[i] == id) return &values[i].value;
      if (keys[i] == EMPTY) return nullptr;
    }
  }
  T* find(unsigned int id) { return const_cast<T*>(static_cast<const IdMap*>(this)->find(id)); }

  /// The value under id, inserted as fill when absent. id must not be EMPTY.
  T& at(unsigned int id, const T& fill) {
    if ((count + 1) * 2 > keys.size()) grow();
    std::size_t i = home(id);
    while (keys[i] != id) {
      if (keys[i] == EMPTY) {
        keys[i] = id;
        values[i].value = fill;
        ++count;
        break;
      }
      i = (i + 1) & mask();
    }
    return values[i].value;
  }

  void set(unsigned int id, const T& value) {
    if (id != EMPTY) at(id, value) = value;
  }

  /// Removes id; the entries after it in its probe run move back.
  bool erase(unsigned int id) {
    if (count == 0 || id == EMPTY) return false;
    std::size_t i = home(id);
    while (keys[i] != id) {
      if (keys[i] == EMPTY) return false;
      i = (i + 1) & mask();
    }
    std::size_t hole = i;
    for (std::size_t j = (hole + 1) & mask(); keys[j] != EMPTY; j = (j + 1) & mask()) {
      std::size_t h = home(keys[j]);
      // The entry at j may fill the hole when its home is not in (hole, j].
      bool movable = hole <= j ? (h <= hole || h > j) : (h <= hole && h > j);
      if (movable) {
        keys[hole] = keys[j];
        values[hole].value = std::move(values[j].value);
        hole = j;
      }
    }
    keys[hole] = EMPTY;
    values[hole].value = T();
    --count;
    return true;
  }

  /// Drops every entry and the memory; costs the entries' destruction.
  void clear() {
    std::vector<unsigned int>().swap(keys);
    std::vector<Slot<T>>().swap(values);
    count = 0;
  }

  /// Calls f(id, value) for every entry, in table order.
  template <typename F>
  void forEach(F&& f) const {
    for (std::size_t i = 0; i < keys.size(); ++i)
      if (keys[i] != EMPTY) f(keys[i], values[i].value);
  }

 private:
  std::size_t mask() const { return keys.size() - 1; }
  std::size_t home(unsigned int id) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(id) * 0x9E3779B97F4A7C15ull) >>
                                    (64 - bits));
  }
  void grow() {
    std::vector<unsigned int> oldKeys(keys.empty() ? 16 : keys.size() * 2, EMPTY);
    std::vector<Slot<T>> oldValues(oldKeys.size());
    oldKeys.swap(keys);
    oldValues.swap(values);
    bits = 0;
    while ((std::size_t(1) << bits) < keys.size()) ++bits;
    for (std::size_t i = 0; i < oldKeys.size(); ++i) {
      if (oldKeys[i] == EMPTY) continue;
      std::size_t j = home(oldKeys[i]);
      while (keys[j] != EMPTY) j = (j + 1) & mask();
      keys[j] = oldKeys[i];
      values[j].value = std::move(oldValues[i].value);
    }
  }

  std::vector<unsigned int> keys;
  std::vector<Slot<T>> values;
  std::size_t count = 0;
  unsigned int bits = 0;
};

}  // namespace vornis
