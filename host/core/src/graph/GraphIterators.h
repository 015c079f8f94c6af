#pragma once
#include <vornis/Iterator.h>
#include <vector>
#include "RootGraph.h"
#include "SubGraph.h"

namespace vornis {

// The iterators keep an index and read the graph again at every step, so a
// graph changed under an iterator gives odd answers but never a crash.

/// The live nodes or edges of a root graph in id order.
template <typename T>
class RootElementIterator final : public Iterator<T> {
 public:
  explicit RootElementIterator(const RootGraph* g) : graph(g) {}
  bool hasNext() override {
    while (index < bound() && !isAlive(index)) ++index;
    return index < bound();
  }
  T next() override { return T(index++); }

 private:
  unsigned int bound() const;
  bool isAlive(unsigned int id) const;
  const RootGraph* graph;
  unsigned int index = 0;
};

template <>
inline unsigned int RootElementIterator<node>::bound() const {
  return graph->nodeIdBound();
}
template <>
inline bool RootElementIterator<node>::isAlive(unsigned int id) const {
  return graph->alive(id);
}
template <>
inline unsigned int RootElementIterator<edge>::bound() const {
  return graph->edgeIdBound();
}
template <>
inline bool RootElementIterator<edge>::isAlive(unsigned int id) const {
  return graph->edgeAlive(id);
}

/// The elements of a sub-graph in its order.
template <typename T>
class ElementSetIterator final : public Iterator<T> {
 public:
  explicit ElementSetIterator(const ElementSet<T>* s) : set(s) {}
  bool hasNext() override { return set->nextFrom(index); }
  T next() override { return set->slots()[index++]; }

 private:
  const ElementSet<T>* set;
  std::size_t index = 0;
};

/// The in-, out- or in-then-out edges of a node of the root (yielding the
/// edges or the nodes at their other ends), optionally only those a
/// sub-graph holds.
template <typename T>
class AdjacencyIterator final : public Iterator<T> {
 public:
  enum Lists { IN = 1, OUT = 2, IN_OUT = 3 };
  AdjacencyIterator(const RootGraph* g, node n, Lists which, const SubGraph* filter = nullptr)
      : graph(g),
        filter(filter),
        nodeId(n.id),
        phase(which == OUT ? 1 : 0),
        lastPhase(which == IN ? 0 : 1) {
    if (!g->alive(n.id)) phase = 2;
  }
  bool hasNext() override {
    while (phase <= lastPhase) {
      if (index < count()) {
        if (!filter || filter->edgeSet().contains(edge(entry().edge))) return true;
        ++index;
        continue;
      }
      ++phase;
      index = 0;
    }
    return false;
  }
  T next() override {
    AdjEntry e = entry();
    ++index;
    return pick(e);
  }

 private:
  unsigned int count() const {
    return phase == 0 ? graph->inCount(nodeId) : graph->outCount(nodeId);
  }
  AdjEntry entry() const {
    return phase == 0 ? graph->inEntry(nodeId, index) : graph->outEntry(nodeId, index);
  }
  static T pick(AdjEntry e);

  const RootGraph* graph;
  const SubGraph* filter;
  unsigned int nodeId;
  unsigned int phase;
  unsigned int lastPhase;
  unsigned int index = 0;
};

template <>
inline node AdjacencyIterator<node>::pick(AdjEntry e) {
  return node(e.node);
}
template <>
inline edge AdjacencyIterator<edge>::pick(AdjEntry e) {
  return edge(e.edge);
}

}  // namespace vornis
