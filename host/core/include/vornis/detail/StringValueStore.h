#pragma once
// Implementation detail of the public headers, not API: may change in any release.
// Included by ValueStore.h: the store of text values.
#include <vornis/detail/IdMap.h>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

template <typename T>
class ValueStore;

/// Text values by element id, with a default. The texts live in one arena
/// and each id holds only an offset and a length (8 bytes), instead of a
/// std::string per id (32 bytes, plus a heap block for long texts): labels
/// of a million nodes cost their characters and 8 bytes each. Sparse while
/// few ids differ from the default, dense once many do, like every store;
/// a value equal to the default is never stored. Overwritten texts leave
/// garbage in the arena, compacted once it is half the arena.
///
/// get() returns a copy (std::string), so that references the callers keep
/// stay valid; view() is the copy-free read for passes over many values,
/// valid until the store next changes.
template <>
class ValueStore<std::string> {
 public:
  using Read = std::string;

  explicit ValueStore(const std::string& defaultValue = std::string());

  std::string get(unsigned int id) const { return std::string(view(id)); }
  std::string_view view(unsigned int id) const;
  void prefetch(unsigned int id) const;
  void set(unsigned int id, std::string_view value);
  /// Every id takes value, which becomes the default.
  void setAll(const std::string& value);
  /// id takes the default value again.
  void reset(unsigned int id);
  const std::string& getDefault() const { return defaultValue; }
  /// Number of ids holding a value of their own (dense: the table's size).
  std::size_t storedCount() const;
  /// The ids holding a text other than the default; costs storedCount().
  std::vector<unsigned int> storedIds() const;
  bool isDense() const { return dense; }
  /// Prepares for about count values over ids below idBound.
  void reserve(std::size_t count, unsigned int idBound);
  /// Prepares the arena for bytes more characters (bulk writes).
  void reserveText(std::size_t bytes);
  /// Takes part's texts, id i of part becoming id first + i (the ids of
  /// this store from first on must hold the default). Both dense with one
  /// default: one copy of part's arena and its spans; else one set per text.
  void append(const ValueStore& part, unsigned int first);
  /// Gives back the room that growth left unused (after a bulk fill).
  void shrinkToFit();
  /// Characters held, garbage included (for memory figures and tests).
  std::size_t arenaBytes() const { return arena.size(); }

 private:
  /// Where a text lives in the arena; offset DEFAULT_OFFSET stands for the default.
  struct Span {
    std::uint32_t offset = DEFAULT_OFFSET;
    std::uint32_t length = 0;
  };
  /// The offset of the default text; the arena's offsets stay below it.
  static constexpr std::uint32_t DEFAULT_OFFSET = std::numeric_limits<std::uint32_t>::max();
  static constexpr std::size_t DENSE_RATIO = 16;
  static constexpr std::size_t MIN_DENSE = 64;
  static constexpr std::size_t MIN_COMPACT = 1 << 16;

  std::string_view textOf(Span span) const;
  Span append(std::string_view value);
  void drop(Span span) { garbage += span.offset == DEFAULT_OFFSET ? 0 : span.length; }
  void densify(unsigned int idBound);
  void compactIfWasteful();

  std::string defaultValue;
  bool dense = false;
  unsigned int maxSparseId = 0;
  IdMap<Span> sparseSpans;
  std::vector<Span> denseSpans;
  std::vector<char> arena;
  std::size_t garbage = 0;
};

}  // namespace vornis
