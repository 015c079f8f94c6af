#pragma once
#include <any>
#include <string>
#include <utility>
#include <vector>

namespace vornis {

/// Typed values under string keys, in insertion order: algorithm parameters
/// and graph attributes. A read with another type than the stored one fails
/// (returns false) and leaves the output alone.
///
/// A short list searched from the front: every operation by key is O(k) for
/// k keys (plus the value's copy). set on an existing key replaces the value
/// in place; remove shifts the later entries. Either invalidates nothing
/// outside, since values are only ever handed out by copy.
class DataSet {
 public:
  template <typename T>
  void set(const std::string& key, const T& value) {
    for (auto& entry : entries)
      if (entry.first == key) {
        entry.second = value;
        return;
      }
    entries.emplace_back(key, std::any(value));
  }

  template <typename T>
  bool get(const std::string& key, T& value) const {
    for (const auto& entry : entries)
      if (entry.first == key) {
        if (const T* stored = std::any_cast<T>(&entry.second)) {
          value = *stored;
          return true;
        }
        return false;
      }
    return false;
  }

  /// True when the key holds a value of type T.
  template <typename T>
  bool isTypeOf(const std::string& key) const {
    for (const auto& entry : entries)
      if (entry.first == key) return entry.second.type() == typeid(T);
    return false;
  }

  bool exists(const std::string& key) const {
    for (const auto& entry : entries)
      if (entry.first == key) return true;
    return false;
  }
  void remove(const std::string& key) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->first == key) {
        entries.erase(it);
        return;
      }
  }
  std::vector<std::string> keys() const {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.first);
    return names;
  }
  std::size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }

 private:
  std::vector<std::pair<std::string, std::any>> entries;
};

}  // namespace vornis
