// Implementation detail of the public headers, not API: may change in any release.
// Member definitions of ValueStore, included by ValueStore.h.
#pragma once
#include <algorithm>
#include <utility>

namespace vornis {

// Values start in a hash map and move once, through densify, into a vector indexed by id when set
// or reserve finds them numerous enough for the id range; only setAll returns the store to sparse.
// Both forms answer an id without a value of its own with defaultValue. In the dense form such ids
// occupy slots holding a copy of the default, so readers that want real values must compare.
template <typename T>
ValueStore<T>::ValueStore(const T& value) : defaultValue(value) {}

template <typename T>
const T& ValueStore<T>::get(unsigned int id) const {
  if (dense) return id < denseValues.size() ? denseValues[id].value : defaultValue;
  const T* stored = sparseValues.find(id);
  return stored ? *stored : defaultValue;
}

template <typename T>
void ValueStore<T>::set(unsigned int id, const T& value) {
  if (id == node::INVALID_ID) return;
  if (value == defaultValue) {
    reset(id);
    return;
  }
  if (dense) {
    if (id >= denseValues.size()) denseValues.resize(std::size_t(id) + 1, Slot<T>{defaultValue});
    denseValues[id].value = value;
    return;
  }
  sparseValues.set(id, value);
  maxSparseId = std::max(maxSparseId, id);
  std::size_t n = sparseValues.size();
  // With 64 values the store turns dense if the largest id is at most 1023, since 64 * 16 = 1024.
  // Erasures do not lower maxSparseId, so the range may be overestimated.
  if (n >= MIN_DENSE && n * DENSE_RATIO >= std::size_t(maxSparseId) + 1) densify(maxSparseId + 1);
}

template <typename T>
void ValueStore<T>::setAll(const T& value) {
  // Copied before the storage is freed, as value may refer to an element of it.
  defaultValue = value;
  sparseValues.clear();
  std::vector<Slot<T>>().swap(denseValues);
  dense = false;
  maxSparseId = 0;
}

template <typename T>
void ValueStore<T>::reset(unsigned int id) {
  if (dense) {
    if (id < denseValues.size()) denseValues[id].value = defaultValue;
  } else {
    sparseValues.erase(id);
  }
}

// When dense this is an upper bound, as slots holding the default count too.
template <typename T>
std::size_t ValueStore<T>::storedCount() const {
  return dense ? denseValues.size() : sparseValues.size();
}

template <typename T>
std::vector<unsigned int> ValueStore<T>::storedIds() const {
  std::vector<unsigned int> ids;
  ids.reserve(storedCount());
  if (!dense) {
    sparseValues.forEach([&](unsigned int id, const T&) { ids.push_back(id); });
    return ids;
  }
  for (std::size_t id = 0; id < denseValues.size(); ++id)
    if (!(denseValues[id].value == defaultValue)) ids.push_back(static_cast<unsigned int>(id));
  return ids;
}

template <typename T>
void ValueStore<T>::reserve(std::size_t count, unsigned int idBound) {
  if (dense) {
    if (denseValues.size() < idBound) denseValues.reserve(idBound);
    return;
  }
  std::size_t n = sparseValues.size() + count;
  // Counts the announced values as new ids: 50 stored plus 50 announced with idBound 1600 gives
  // 100 * 16 = 1600, hence dense.
  if (n >= MIN_DENSE && n * DENSE_RATIO >= idBound) densify(std::max(idBound, maxSparseId + 1));
}

template <typename T>
void ValueStore<T>::append(const ValueStore& part, unsigned int first) {
  if (dense && part.dense && part.defaultValue == defaultValue) {
    // Room reserved past part's last value is left out.
    std::size_t used = part.denseValues.size();
    while (used > 0 && part.denseValues[used - 1].value == defaultValue) --used;
    // With first 1000 and 90 used slots, the vector must reach 1090.
    const std::size_t end = std::size_t(first) + used;
    if (denseValues.size() < end) denseValues.resize(end, Slot<T>{defaultValue});
    std::copy(part.denseValues.begin(), part.denseValues.begin() + used,
              denseValues.begin() + first);
    return;
  }
  // Ids at part's default are not carried over and read as this store's default.
  for (unsigned int id : part.storedIds()) set(first + id, part.get(id));
}

template <typename T>
void ValueStore<T>::densify(unsigned int idBound) {
  std::vector<Slot<T>> values(idBound, Slot<T>{defaultValue});
  sparseValues.forEach([&](unsigned int id, const T& v) {
    if (id >= values.size()) values.resize(std::size_t(id) + 1, Slot<T>{defaultValue});
    values[id].value = v;
  });
  sparseValues.clear();
  denseValues.swap(values);
  dense = true;
}

}  // namespace vornis
