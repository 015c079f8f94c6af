#pragma once
#include <vornis/internal/TreeStore.h>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "NpyArray.h"

namespace vornis {

/// One chunk of one level of a store: every array of its positions, mapped
/// together on first use and checked once (O(n) for its n positions) for
/// what the readers rely on: parents within the level above and in order,
/// children within the level below with their first child in order, label
/// and text offsets starting at 0, in order and ending at their bytes'
/// size, finite bar positions and widths that are not negative. After a
/// successful map every accessor is a plain array read, offset < count().
class StoreChunk {
 public:
  explicit StoreChunk(std::uint64_t count) : length(count) {}

  bool ready() const { return state.load(std::memory_order_acquire) == READY; }
  bool tried() const { return state.load(std::memory_order_acquire) != UNMAPPED; }
  std::uint64_t count() const { return length; }

  /// Maps levels/<level>/<NAME>.<k>.npy for every array under folder.
  /// above, below: the counts of the neighbouring levels (0 where none).
  /// False with "FILE: what is wrong"; the chunk is then never read.
  /// Called once, under the store's lock.
  bool map(const std::string& folder, std::uint32_t level, std::size_t k,
           const std::vector<TreeStore::Attribute>& attributes, std::uint64_t above,
           std::uint64_t below, std::string& error);

  std::int64_t parent(std::uint64_t i) const { return parents.values<std::int64_t>()[i]; }
  std::int64_t firstChild(std::uint64_t i) const { return firsts.values<std::int64_t>()[i]; }
  std::uint32_t children(std::uint64_t i) const { return counts.values<std::uint32_t>()[i]; }
  std::uint64_t descendants(std::uint64_t i) const { return below.values<std::uint64_t>()[i]; }
  std::uint32_t height(std::uint64_t i) const { return heights.values<std::uint32_t>()[i]; }
  double x(std::uint64_t i) const { return xs.values<double>()[i]; }
  double width(std::uint64_t i) const { return widths.values<double>()[i]; }
  std::string_view label(std::uint64_t i) const { return textAt(labelOffsets, labels, i); }
  /// NaN for a text attribute.
  double number(std::uint64_t i, int attribute) const;
  /// Empty for a number attribute.
  std::string_view text(std::uint64_t i, int attribute) const;

 private:
  enum : int { UNMAPPED, READY, BAD };
  struct AttributeArrays {
    std::string name;
    bool text = false;
    NpyArray values;  // numbers, or a text's offsets
    NpyArray bytes;   // a text's bytes
  };
  static std::string_view textAt(const NpyArray& offsets, const NpyArray& bytes, std::uint64_t i) {
    const std::uint64_t* o = offsets.values<std::uint64_t>();
    return std::string_view(reinterpret_cast<const char*>(bytes.values<std::uint8_t>()) + o[i],
                            o[i + 1] - o[i]);
  }
  bool mapAll(const std::string& base, std::size_t k,
              const std::vector<TreeStore::Attribute>& attributes, std::string& error);
  bool checkAll(const std::string& base, std::size_t k, std::uint32_t level, std::uint64_t above,
                std::uint64_t belowCount, std::string& error) const;

  std::uint64_t length;
  std::atomic<int> state{UNMAPPED};
  NpyArray parents, firsts, counts, below, heights, xs, widths, labelOffsets, labels;
  std::vector<AttributeArrays> attributeArrays;
};

/// One chunk of the label index: store ids, each checked below the store's
/// size when mapped.
class LabelIndexChunk {
 public:
  explicit LabelIndexChunk(std::uint64_t count) : length(count) {}
  bool ready() const { return state.load(std::memory_order_acquire) == READY; }
  bool tried() const { return state.load(std::memory_order_acquire) != UNMAPPED; }
  /// Maps labelIndex/ids.<k>.npy; false with "FILE: what is wrong".
  bool map(const std::string& folder, std::size_t k, std::uint64_t nodes, std::string& error);
  std::uint64_t id(std::uint64_t i) const { return ids.values<std::uint64_t>()[i]; }

 private:
  enum : int { UNMAPPED, READY, BAD };
  std::uint64_t length;
  std::atomic<int> state{UNMAPPED};
  NpyArray ids;
};

}  // namespace vornis
