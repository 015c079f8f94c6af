#pragma once
#include <vornis/Color.h>
#include <cstddef>
#include <vector>

namespace vornis {

/// One colour per element, kept as a single value while all are equal (a
/// graph coloured with one setAll costs no array): the first differing
/// colour, appended or set, writes out the array.
class UniformColors {
 public:
  /// Empties it (keeping the array's capacity for the next fill).
  void clear() {
    count = 0;
    values.clear();
  }
  /// Appends times elements of colour c.
  void append(const Color& c, std::size_t times = 1) {
    if (values.empty()) {
      if (count == 0) common = c;
      if (c == common) {
        count += times;
        return;
      }
      values.assign(count, common);
    }
    values.insert(values.end(), times, c);
    count += times;
  }
  void set(std::size_t i, const Color& c) {
    if (values.empty()) {
      if (c == common) return;
      values.assign(count, common);
    }
    values[i] = c;
  }
  const Color& operator[](std::size_t i) const { return values.empty() ? common : values[i]; }
  /// Whether every element has the same colour, which is then uniform().
  bool isUniform() const { return values.empty(); }
  const Color& uniform() const { return common; }
  std::size_t size() const { return count; }
  std::size_t memoryBytes() const { return values.capacity() * sizeof(Color); }
  /// The array for glColorPointer (only while not uniform).
  const Color* data() const { return values.data(); }

 private:
  std::size_t count = 0;
  Color common;
  std::vector<Color> values;
};

}  // namespace vornis
