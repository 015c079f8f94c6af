#pragma once
#include <vornis/Graph.h>
#include <memory>
#include <vector>
#include "TestTrees.h"

namespace vornis::test {

template <typename T>
std::vector<T> collect(Iterator<T>* it) {
  std::vector<T> out;
  forEach(it, [&](T x) { out.push_back(x); });
  return out;
}

/// A tree from a parent table (parents[i] is the parent of node i, or -1).
using testsupport::treeFromParents;

}  // namespace vornis::test
