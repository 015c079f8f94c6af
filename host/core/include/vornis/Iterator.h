#pragma once

namespace vornis {

/// A forward iterator over graph elements handed out with `new`: whoever
/// receives one deletes it. Call hasNext() before each next().
///
/// hasNext() and next() are amortised O(1) per element for the graph's own
/// iterators (a root graph's node and edge iterators skip dead ids, a
/// sub-graph's skip the holes of its order, see Graph.h). An iterator stays
/// safe while the graph changes but then yields unspecified elements; it
/// must not outlive its graph.
template <typename T>
class Iterator {
 public:
  virtual ~Iterator() = default;
  virtual T next() = 0;
  virtual bool hasNext() = 0;
};

/// Applies f to every element, then deletes the iterator; the iterator's
/// cost plus f's.
template <typename T, typename F>
void forEach(Iterator<T>* it, F&& f) {
  while (it->hasNext()) f(it->next());
  delete it;
}

}  // namespace vornis
