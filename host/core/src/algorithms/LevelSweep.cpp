#include "LevelSweep.h"

#include <algorithm>

namespace vornis {

LevelSweep::LevelSweep(const GraphAccess& g, Direction direction, Rule rule, bool coverAll) {
  const bool up = direction == Direction::UP;
  level.assign(g.size(), node::INVALID_ID);
  order.reserve(g.nodeCount());
  rootsWithoutPredecessors(g, up);
  const std::size_t sources = order.size();
  if (rule == Rule::ALL_MET) {
    sweepAllMet(g, up);
  } else {
    sweepFirstMet(g, up);
    if (coverAll && order.size() != g.nodeCount()) {
      // Again from scratch with the extra roots, so that all roots sit on
      // level 0 and each node is at its distance from the nearest one.
      const std::vector<unsigned int> extra = extraRoots(g, up);
      order.resize(sources);
      std::fill(level.begin(), level.end(), node::INVALID_ID);
      for (unsigned int r : order) level[r] = 0;
      for (unsigned int r : extra) {
        level[r] = 0;
        order.push_back(r);
      }
      sweepFirstMet(g, up);
    }
  }
  for (unsigned int i : order) levels = std::max(levels, level[i] + 1);
}

void LevelSweep::rootsWithoutPredecessors(const GraphAccess& g, bool up) {
  for (unsigned int i = 0; i < g.size(); ++i)
    if (g.has(i) && (up ? g.outdeg(i) : g.indeg(i)) == 0) {
      level[i] = 0;
      order.push_back(i);
    }
}

void LevelSweep::sweepFirstMet(const GraphAccess& g, bool up) {
  for (std::size_t head = 0; head < order.size(); ++head) {
    const unsigned int v = order[head], next = level[v] + 1;
    auto meet = [&](unsigned int, unsigned int w) {
      if (level[w] != node::INVALID_ID) return;
      level[w] = next;
      order.push_back(w);
    };
    if (up)
      g.forIn(v, meet);
    else
      g.forOut(v, meet);
  }
}

void LevelSweep::sweepAllMet(const GraphAccess& g, bool up) {
  // Predecessors still to be placed, per index; a node joins the queue when
  // its count reaches 0, by then on its final level. Until then its level
  // holds the deepest predecessor met so far.
  std::vector<unsigned int> remaining(g.size(), 0);
  for (unsigned int i = 0; i < g.size(); ++i) {
    if (!g.has(i)) continue;
    remaining[i] = up ? g.outdeg(i) : g.indeg(i);
    level[i] = 0;
  }
  for (std::size_t head = 0; head < order.size(); ++head) {
    const unsigned int v = order[head], next = level[v] + 1;
    auto meet = [&](unsigned int, unsigned int w) {
      level[w] = std::max(level[w], next);
      if (--remaining[w] == 0) order.push_back(w);
    };
    if (up)
      g.forIn(v, meet);
    else
      g.forOut(v, meet);
  }
  for (unsigned int i = 0; i < g.size(); ++i)
    if (remaining[i] != 0) level[i] = node::INVALID_ID;
}

// In index order, each index the sweep did not place becomes a root, and
// what it reaches is marked so that a part gets one root only.
std::vector<unsigned int> LevelSweep::extraRoots(const GraphAccess& g, bool up) const {
  std::vector<char> reached(g.size(), 0);
  for (unsigned int i : order) reached[i] = 1;
  std::vector<unsigned int> roots, queue;
  for (unsigned int i = 0; i < g.size(); ++i) {
    if (!g.has(i) || reached[i]) continue;
    roots.push_back(i);
    reached[i] = 1;
    queue.assign(1, i);
    for (std::size_t head = 0; head < queue.size(); ++head) {
      auto mark = [&](unsigned int, unsigned int w) {
        if (reached[w]) return;
        reached[w] = 1;
        queue.push_back(w);
      };
      if (up)
        g.forIn(queue[head], mark);
      else
        g.forOut(queue[head], mark);
    }
  }
  return roots;
}

}  // namespace vornis
