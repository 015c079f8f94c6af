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

namespace grouped {

/// The group of each item, numbered as first seen: as runs of items of one
/// group while they are long (a level listed left to right), else item by
/// item (seen), with each group's value and size.
struct GroupNumbers {
  struct Run {
    unsigned int first, group;
  };
  std::vector<Run> runs;
  std::vector<std::uint16_t> seen;
  std::vector<std::uint64_t> values;
  std::vector<unsigned int> sizes;

  /// Where run r ends, the items being count.
  unsigned int runEnd(std::size_t r, unsigned int count) const {
    return r + 1 < runs.size() ? runs[r + 1].first : count;
  }
  /// Turns the runs so far (up to item end) into one number per item.
  void itemByItem(unsigned int count, unsigned int end) {
    seen.resize(count);
    for (std::size_t r = 0; r < runs.size(); ++r)
      std::fill(seen.begin() + runs[r].first,
                seen.begin() + (r + 1 < runs.size() ? runs[r + 1].first : end),
                std::uint16_t(runs[r].group));
    std::vector<Run>().swap(runs);
  }
};

/// Numbers the groups of items 0..count-1; false if there are more than maxGroups.
template <typename Group>
bool numberGroups(unsigned int count, unsigned int maxGroups, Group group, GroupNumbers& out) {
  std::unordered_map<std::uint64_t, std::uint16_t> number;
  const std::size_t maxRuns = 16 + count / 16;
  std::uint64_t last = 0;
  std::uint16_t lastNumber = 0;
  for (unsigned int i = 0; i < count; ++i) {
    const std::uint64_t g = group(i);
    if (i == 0 || g != last) {
      auto found = number.find(g);
      if (found == number.end()) {
        if (out.values.size() >= maxGroups) return false;
        found = number.emplace(g, std::uint16_t(out.values.size())).first;
        out.values.push_back(g);
        out.sizes.push_back(0);
      }
      last = g;
      lastNumber = found->second;
      if (out.seen.empty() && out.runs.size() == maxRuns) out.itemByItem(count, i);
      if (out.seen.empty()) out.runs.push_back({i, lastNumber});
    }
    if (!out.seen.empty()) out.seen[i] = lastNumber;
    ++out.sizes[lastNumber];
  }
  return true;
}

/// The groups in value order with where each ends (into groups), and where
/// each group's items start (by group number, into next).
inline void orderGroups(const GroupNumbers& numbers, std::vector<OrderGroup>& groups,
                        std::vector<unsigned int>& next) {
  std::vector<unsigned int> byValue(numbers.values.size());
  for (unsigned int g = 0; g < byValue.size(); ++g) byValue[g] = g;
  std::sort(byValue.begin(), byValue.end(),
            [&](unsigned int a, unsigned int b) { return numbers.values[a] < numbers.values[b]; });
  next.assign(numbers.values.size(), 0u);
  unsigned int start = 0;
  groups.reserve(numbers.values.size());
  for (unsigned int g : byValue) {
    next[g] = start;
    start += numbers.sizes[g];
    groups.push_back({numbers.values[g], start});
  }
}

/// Items go to their group's next places, in item order: a counting pass.
inline void distribute(unsigned int count, const GroupNumbers& numbers,
                       std::vector<unsigned int>& next, std::vector<unsigned int>& order) {
  order.resize(count);
  if (numbers.seen.empty()) {
    for (std::size_t r = 0; r < numbers.runs.size(); ++r) {
      unsigned int& to = next[numbers.runs[r].group];
      for (unsigned int i = numbers.runs[r].first; i < numbers.runEnd(r, count); ++i)
        order[to++] = i;
    }
  } else {
    for (unsigned int i = 0; i < count; ++i) order[next[numbers.seen[i]]++] = i;
  }
}

/// Sorts (key, item) pairs given in increasing item order by key, equal
/// keys keeping that order: a stable radix sort by bytes of the key (those
/// in which every key agrees are skipped), linear in the pairs.
inline void radixSort(std::vector<std::pair<std::uint64_t, unsigned int>>& pairs,
                      std::vector<std::pair<std::uint64_t, unsigned int>>& spare) {
  constexpr int DIGITS = 8;
  std::vector<std::uint32_t> counts(DIGITS * 256, 0u);
  for (const auto& p : pairs)
    for (int d = 0; d < DIGITS; ++d) ++counts[d * 256 + ((p.first >> (8 * d)) & 0xFF)];
  spare.resize(pairs.size());
  for (int d = 0; d < DIGITS; ++d) {
    std::uint32_t* count = &counts[d * 256];
    if (*std::max_element(count, count + 256) == pairs.size()) continue;  // one byte for all
    std::uint32_t start = 0;
    for (int b = 0; b < 256; ++b) {
      const std::uint32_t n = count[b];
      count[b] = start;
      start += n;
    }
    for (const auto& p : pairs) spare[count[(p.first >> (8 * d)) & 0xFF]++] = p;
    pairs.swap(spare);
  }
}

/// Groups from this size on are sorted by radix, smaller ones by comparison.
constexpr unsigned int RADIX_FROM = 256;

/// Within each group by key, items of equal key in item order: a group
/// already in key order is only read; another is sorted as (key, item) pairs.
template <typename Key, typename Emit>
void sortGroups(const std::vector<OrderGroup>& groups, Key key, Emit emit,
                std::vector<unsigned int>& order) {
  std::vector<std::pair<std::uint64_t, unsigned int>> scratch, spare;
  unsigned int first = 0;
  for (const OrderGroup& g : groups) {
    bool sorted = true;
    std::uint64_t previous = 0;
    for (unsigned int k = first; k < g.end && sorted; ++k) {
      const std::uint64_t v = key(order[k]);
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
      if (g.end - first >= RADIX_FROM)
        radixSort(scratch, spare);
      else
        std::sort(scratch.begin(), scratch.end());
      for (unsigned int k = first; k < g.end; ++k) {
        order[k] = scratch[k - first].second;
        emit(k, order[k], scratch[k - first].first);
      }
    }
    first = g.end;
  }
}

}  // namespace grouped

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
  grouped::GroupNumbers numbers;
  if (!grouped::numberGroups(count, std::min(maxGroups, 65535u), group, numbers)) return false;
  std::vector<unsigned int> next;
  grouped::orderGroups(numbers, groups, next);
  grouped::distribute(count, numbers, next, order);
  numbers = grouped::GroupNumbers();
  grouped::sortGroups(groups, key, emit, order);
  return true;
}

}  // namespace vornis
