#pragma once
#include <vornis/Iterator.h>
#include <utility>
#include <vector>

namespace vornis {

/// An iterator over its own copy of a vector of elements: O(size) to make
/// (nothing when the vector is moved in), O(1) a step; unaffected by later
/// changes to the original.
template <typename T>
class VectorIterator : public Iterator<T> {
 public:
  explicit VectorIterator(std::vector<T> elements) : elements(std::move(elements)) {}
  bool hasNext() override { return index < elements.size(); }
  T next() override { return elements[index++]; }

 private:
  std::vector<T> elements;
  std::size_t index = 0;
};

/// An iterator over a vector it does not own; the vector must outlive it.
/// O(1) to make and a step. It reads the vector at every step: growing the
/// vector is seen, shrinking it ends the walk early, never out of range.
template <typename T>
class VectorViewIterator : public Iterator<T> {
 public:
  explicit VectorViewIterator(const std::vector<T>& elements) : elements(&elements) {}
  bool hasNext() override { return index < elements->size(); }
  T next() override { return (*elements)[index++]; }

 private:
  const std::vector<T>* elements;
  std::size_t index = 0;
};

}  // namespace vornis
