#pragma once
#include <unordered_map>
#include <vector>

namespace vornis {

/// Values indexed by element id with a default value. The store is a hash
/// map while few values differ from the default and a dense vector once
/// many do; setAll() costs time proportional to the values it discards.
template <typename T>
class ValueStore {
 public:
  explicit ValueStore(const T& defaultValue = T());

  const T& get(unsigned int id) const;
  void set(unsigned int id, const T& value);
  /// Every id takes value, which becomes the default.
  void setAll(const T& value);
  const T& getDefault() const { return defaultValue; }
  /// Number of ids holding a value of their own (dense: the vector's size).
  std::size_t storedCount() const;
  bool isDense() const { return dense; }

 private:
  void densify(unsigned int idHint);

  T defaultValue;
  bool dense = false;
  std::unordered_map<unsigned int, T> sparseValues;
  std::vector<T> denseValues;
};

}  // namespace vornis

#include <vornis/ValueStore.cxx>
