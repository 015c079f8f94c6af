#pragma once
// Ordering of the renderer's indexes: items by (group, key, item), where the
// groups are few (the levels of a layered layout) and the items of a group
// often come in key order already (a tidy layout enumerates a level left to
// right). Placing by group is a counting pass; a group is sorted only when
// its keys are out of order, and then as (key, item) pairs, not through
// comparisons that look the items up.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vornis {

/// A float as an unsigned value of the same order (both zeros alike).
inline std::uint32_t orderedBits(float f) {
  if (f == 0.f) f = 0.f;
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return (u & 0x80000000u) ? ~u : (u | 0x80000000u);
}

inline float fromOrderedBits(std::uint32_t u) {
  u = (u & 0x80000000u) ? (u & 0x7fffffffu) : ~u;
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

/// A group of the order: its value and where its items end.
struct OrderGroup {
  std::uint64_t value;
  unsigned int end;
};

/// Writes the items 0..count-1 to order by (group(i), key(i), i) and the
/// groups, in order, to groups; calls emit(place, item, key) for every
/// place (again for the places of a group that needed sorting). Returns
/// false, leaving order and groups empty, if there are more than maxGroups
/// groups (at most 65535).
template <typename Group, typename Key, typename Emit>
bool groupedOrder(unsigned int count, unsigned int maxGroups, Group group, Key key, Emit emit,
                  std::vector<unsigned int>& order, std::vector<OrderGroup>& groups) {
  order.clear();
  groups.clear();
  maxGroups = std::min(maxGroups, 65535u);
  // The group of each item, numbered as first seen: as runs of items of one
  // group while they are long (a level listed left to right), else item
  // by item.
  struct Run {
    unsigned int first, group;
  };
  std::vector<Run> runs;
  const std::size_t maxRuns = 16 + count / 16;
  std::vector<std::uint16_t> seen;
  std::vector<std::uint64_t> values;
  std::vector<unsigned int> sizes;
  {
    std::unordered_map<std::uint64_t, std::uint16_t> number;
    std::uint64_t last = 0;
    std::uint16_t lastNumber = 0;
    for (unsigned int i = 0; i < count; ++i) {
      std::uint64_t g = group(i);
      if (i == 0 || g != last) {
        auto found = number.find(g);
        if (found == number.end()) {
          if (values.size() >= maxGroups) return false;
          found = number.emplace(g, std::uint16_t(values.size())).first;
          values.push_back(g);
          sizes.push_back(0);
        }
        last = g;
        lastNumber = found->second;
        if (seen.empty() && runs.size() == maxRuns) {
          seen.resize(count);
          for (std::size_t r = 0; r < runs.size(); ++r)
            std::fill(seen.begin() + runs[r].first,
                      seen.begin() + (r + 1 < runs.size() ? runs[r + 1].first : i),
                      std::uint16_t(runs[r].group));
          std::vector<Run>().swap(runs);
        }
        if (seen.empty()) runs.push_back({i, lastNumber});
      }
      if (!seen.empty()) seen[i] = lastNumber;
      ++sizes[lastNumber];
    }
  }
  // Groups in value order, and where each starts.
  std::vector<unsigned int> byValue(values.size());
  for (unsigned int g = 0; g < byValue.size(); ++g) byValue[g] = g;
  std::sort(byValue.begin(), byValue.end(),
            [&](unsigned int a, unsigned int b) { return values[a] < values[b]; });
  std::vector<unsigned int> next(values.size());
  unsigned int start = 0;
  groups.reserve(values.size());
  for (unsigned int g : byValue) {
    next[g] = start;
    start += sizes[g];
    groups.push_back({values[g], start});
  }
  // Items go to their group's next places, in item order.
  order.resize(count);
  if (seen.empty()) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const unsigned int end = r + 1 < runs.size() ? runs[r + 1].first : count;
      unsigned int& to = next[runs[r].group];
      for (unsigned int i = runs[r].first; i < end; ++i) order[to++] = i;
    }
  } else {
    for (unsigned int i = 0; i < count; ++i) order[next[seen[i]]++] = i;
  }
  std::vector<Run>().swap(runs);
  std::vector<std::uint16_t>().swap(seen);
  // Within each group by key; items of equal key stay in item order.
  std::vector<std::pair<std::uint64_t, unsigned int>> scratch;
  unsigned int first = 0;
  for (const OrderGroup& g : groups) {
    bool sorted = true;
    std::uint64_t previous = 0;
    for (unsigned int k = first; k < g.end && sorted; ++k) {
      std::uint64_t v = key(order[k]);
      if (k > first && v < previous)
        sorted = false;
      else
        emit(k, order[k], v);
      previous = v;
    }
    if (!sorted) {
      scratch.clear();
      scratch.reserve(g.end - first);
      for (unsigned int k = first; k < g.end; ++k) scratch.emplace_back(key(order[k]), order[k]);
      std::sort(scratch.begin(), scratch.end());
      for (unsigned int k = first; k < g.end; ++k) {
        order[k] = scratch[k - first].second;
        emit(k, order[k], scratch[k - first].first);
      }
    }
    first = g.end;
  }
  return true;
}

}  // namespace vornis
