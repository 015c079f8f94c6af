#pragma once

namespace vornis {

/// A forward iterator over graph elements handed out with `new`: whoever
/// receives one deletes it. Call hasNext() before each next().
template <typename T>
class Iterator {
 public:
  virtual ~Iterator() = default;
  virtual T next() = 0;
  virtual bool hasNext() = 0;
};

/// Applies f to every element, then deletes the iterator.
template <typename T, typename F>
void forEach(Iterator<T>* it, F&& f) {
  while (it->hasNext()) f(it->next());
  delete it;
}

}  // namespace vornis
