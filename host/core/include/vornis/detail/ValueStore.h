#pragma once
// Implementation detail of the public headers, not API: may change in any release.
#include <vornis/detail/IdMap.h>
#include <cstddef>
#include <vector>

namespace vornis {

/// Values indexed by element id with a default value. The store is a hash
/// map while few values differ from the default and a dense vector once
/// many do; a value equal to the default is never stored, so a property
/// that is constant in fact stays sparse. setAll() costs time proportional
/// to the values it discards. Texts have a store of their own
/// (StringValueStore.h).
///
/// Costs: get, set and reset are O(1) expected (sparse: one hash probe;
/// dense: an index, set growing the vector to the id, amortised). The set
/// that turns the store dense costs O(id bound) once; as it happens only
/// when the stored values reach 1/DENSE_RATIO of the id range, it is
/// amortised O(DENSE_RATIO) per stored value.
/// Invalidation: a reference returned by get() (the default included)
/// stays valid until the next set, setAll, reset, reserve or assignment of
/// the store, any of which may rehash, grow or clear the storage.
template <typename T>
class ValueStore {
 public:
  /// What get() returns.
  using Read = const T&;

  explicit ValueStore(const T& defaultValue = T());

  const T& get(unsigned int id) const;
  /// Hints the processor to fetch the value of id (batched random reads).
  void prefetch(unsigned int id) const {
    if (!dense)
      sparseValues.prefetch(id);
    else if (id < denseValues.size())
      __builtin_prefetch(&denseValues[id]);
  }
  void set(unsigned int id, const T& value);
  /// Every id takes value, which becomes the default; O(values discarded).
  void setAll(const T& value);
  /// id takes the default value again (its own value is dropped); O(1)
  /// expected.
  void reset(unsigned int id);
  const T& getDefault() const { return defaultValue; }
  /// Number of ids holding a value of their own (dense: the vector's size); O(1).
  std::size_t storedCount() const;
  /// The ids holding a value other than the default, in no particular
  /// order; costs the hash table's slots while sparse, the vector once dense.
  std::vector<unsigned int> storedIds() const;
  bool isDense() const { return dense; }
  /// Prepares for about count values over ids below idBound: goes dense at
  /// once when they would make it dense anyway (bulk writes); then
  /// O(idBound), otherwise O(1).
  void reserve(std::size_t count, unsigned int idBound);
  /// Takes part's values, id i of part becoming id first + i (the ids of
  /// this store from first on must hold the default): for stores put
  /// together from pieces built apart. Both dense with one default: a copy
  /// of part's slots, O(part's id range); else one set per value part holds.
  void append(const ValueStore& part, unsigned int first);

  /// The dense values (null when sparse) and their number: lets whole-graph
  /// passes read values without a lookup per id. Valid until the next write.
  const Slot<T>* denseData() const { return dense ? denseValues.data() : nullptr; }
  std::size_t denseSize() const { return dense ? denseValues.size() : 0; }

 private:
  /// Sparse stores above this share of the id range become dense.
  static constexpr std::size_t DENSE_RATIO = 16;
  static constexpr std::size_t MIN_DENSE = 64;

  void densify(unsigned int idBound);

  T defaultValue;
  bool dense = false;
  unsigned int maxSparseId = 0;
  IdMap<T> sparseValues;
  std::vector<Slot<T>> denseValues;
};

}  // namespace vornis

#include <vornis/detail/StringValueStore.h>
#include <vornis/detail/ValueStore.cxx>
