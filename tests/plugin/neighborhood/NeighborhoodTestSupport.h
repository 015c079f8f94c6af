#pragma once
#include <vornis/Graph.h>
#include <vornis/Iterator.h>
#include <memory>
#include <vector>

namespace neighborhood_test {

/// Everything an iterator yields; the iterator is deleted.
template <typename T>
std::vector<T> drain(vornis::Iterator<T>* it) {
  std::vector<T> elements;
  while (it->hasNext()) elements.push_back(it->next());
  delete it;
  return elements;
}

using GraphPtr = std::unique_ptr<vornis::Graph>;

/// A new root graph with count nodes, returned in id order.
inline GraphPtr graphWithNodes(unsigned int count, std::vector<vornis::node>& nodes) {
  GraphPtr graph(vornis::newGraph());
  nodes.clear();
  for (unsigned int i = 0; i < count; ++i) nodes.push_back(graph->addNode());
  return graph;
}

}  // namespace neighborhood_test
