#pragma once
// Ordering of the renderer's indexes: items by (group, key, item), where the
// groups are few (the levels of a layered layout) and the items of a group
// often come in key order already (a tidy layout enumerates a level left to
// right). Placing by group is a counting pass; a group is sorted only when
// its keys are out of order, and then as (key, item) pairs, not through
// comparisons that look the items up.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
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

/// From this many items on, the groups are numbered and sorted on several
/// threads, at most MAX_THREADS.
constexpr unsigned int THREADS_FROM = 1u << 18;
constexpr unsigned int MAX_THREADS = 8;
inline unsigned int threadsFor(unsigned int count, unsigned int most) {
  if (count < THREADS_FROM) return 1;
  return std::max(1u, std::min({MAX_THREADS, std::thread::hardware_concurrency(), most}));
}
/// Runs work(0) .. work(count - 1), work(0) on the calling thread.
template <typename Work>
void onThreads(unsigned int count, Work work) {
  std::vector<std::thread> helpers;
  for (unsigned int t = 1; t < count; ++t) helpers.emplace_back(work, t);
  work(0u);
  for (std::thread& helper : helpers) helper.join();
}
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

/// numberGroups on threads parts of the items, each numbering the groups
/// it meets; the parts' numbers then become the ones numberGroups gives
/// (first seen in item order), item by item.
template <typename Group>
bool numberGroupsInParts(unsigned int count, unsigned int maxGroups, unsigned int threads,
                         Group group, GroupNumbers& out) {
  out.seen.resize(count);
  const unsigned int step = (count + threads - 1) / threads;
  std::vector<std::vector<std::uint64_t>> partValues(threads);
  std::vector<char> tooMany(threads, 0);
  onThreads(threads, [&](unsigned int p) {
    std::unordered_map<std::uint64_t, std::uint16_t> number;
    std::vector<std::uint64_t>& values = partValues[p];
    const unsigned int first = std::min(count, p * step), end = std::min(count, first + step);
    std::uint64_t last = 0;
    std::uint16_t lastNumber = 0;
    for (unsigned int i = first; i < end; ++i) {
      const std::uint64_t g = group(i);
      if (i == first || g != last) {
        auto found = number.find(g);
        if (found == number.end()) {
          if (values.size() >= maxGroups) {
            tooMany[p] = 1;
            return;
          }
          found = number.emplace(g, std::uint16_t(values.size())).first;
          values.push_back(g);
        }
        last = g;
        lastNumber = found->second;
      }
      out.seen[i] = lastNumber;
    }
  });
  if (std::find(tooMany.begin(), tooMany.end(), 1) != tooMany.end()) return false;
  std::unordered_map<std::uint64_t, std::uint16_t> number;
  std::vector<std::vector<std::uint16_t>> renumber(threads);
  for (unsigned int p = 0; p < threads; ++p)
    for (std::uint64_t g : partValues[p]) {
      auto found = number.find(g);
      if (found == number.end()) {
        if (out.values.size() >= maxGroups) return false;
        found = number.emplace(g, std::uint16_t(out.values.size())).first;
        out.values.push_back(g);
      }
      renumber[p].push_back(found->second);
    }
  std::vector<std::vector<unsigned int>> partSizes(threads);
  onThreads(threads, [&](unsigned int p) {
    std::vector<unsigned int>& sizes = partSizes[p];
    sizes.assign(out.values.size(), 0u);
    const std::vector<std::uint16_t>& to = renumber[p];
    const unsigned int first = std::min(count, p * step), end = std::min(count, first + step);
    for (unsigned int i = first; i < end; ++i) ++sizes[out.seen[i] = to[out.seen[i]]];
  });
  out.sizes.assign(out.values.size(), 0u);
  for (const std::vector<unsigned int>& sizes : partSizes)
    for (std::size_t g = 0; g < sizes.size(); ++g) out.sizes[g] += sizes[g];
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

/// Sorts the items of one group, order[first, end), by key and calls emit
/// for each place: a group already in key order is only read; another is
/// sorted as (key, item) pairs in scratch (spare for the radix sort).
template <typename Key, typename Emit>
void sortGroup(unsigned int first, unsigned int end, Key& key, Emit& emit,
               std::vector<unsigned int>& order,
               std::vector<std::pair<std::uint64_t, unsigned int>>& scratch,
               std::vector<std::pair<std::uint64_t, unsigned int>>& spare) {
  bool sorted = true;
  std::uint64_t previous = 0;
  for (unsigned int k = first; k < end && sorted; ++k) {
    const std::uint64_t v = key(order[k]);
    if (k > first && v < previous)
      sorted = false;
    else
      emit(k, order[k], v);
    previous = v;
  }
  if (sorted) return;
  scratch.clear();
  scratch.reserve(end - first);
  for (unsigned int k = first; k < end; ++k) scratch.emplace_back(key(order[k]), order[k]);
  if (end - first >= RADIX_FROM)
    radixSort(scratch, spare);
  else
    std::sort(scratch.begin(), scratch.end());
  for (unsigned int k = first; k < end; ++k) {
    order[k] = scratch[k - first].second;
    emit(k, order[k], scratch[k - first].first);
  }
}
/// Within each group by key, items of equal key in item order. Groups touch
/// disjoint places of order (and emit is called for disjoint places), so
/// many items are sorted a group per thread, largest groups first; key and
/// emit are then called from those threads.
template <typename Key, typename Emit>
void sortGroups(const std::vector<OrderGroup>& groups, Key key, Emit emit,
                std::vector<unsigned int>& order) {
  const unsigned int total = groups.empty() ? 0 : groups.back().end;
  const unsigned int threads = threadsFor(total, unsigned(groups.size()));
  std::vector<unsigned int> firsts(groups.size());
  for (std::size_t g = 1; g < groups.size(); ++g) firsts[g] = groups[g - 1].end;
  std::vector<unsigned int> bySize(groups.size());
  for (unsigned int g = 0; g < bySize.size(); ++g) bySize[g] = g;
  if (threads > 1)
    std::sort(bySize.begin(), bySize.end(), [&](unsigned int a, unsigned int b) {
      return groups[a].end - firsts[a] > groups[b].end - firsts[b];
    });
  std::atomic<std::size_t> next{0};
  onThreads(threads, [&](unsigned int) {
    std::vector<std::pair<std::uint64_t, unsigned int>> scratch, spare;
    for (std::size_t i = next++; i < bySize.size(); i = next++) {
      const unsigned int g = bySize[i];
      sortGroup(firsts[g], groups[g].end, key, emit, order, scratch, spare);
    }
  });
}
}  // namespace grouped

/// Writes the items 0..count-1 to order by (group(i), key(i), i) and the
/// groups, in order, to groups; calls emit(place, item, key) for every
/// place (again for the places of a group that needed sorting). Returns
/// false, leaving order and groups empty, if there are more than maxGroups
/// groups (at most 65535). Many items are numbered and sorted on several
/// threads: group, key and emit are then called from them, each place's
/// emit once on one thread.
template <typename Group, typename Key, typename Emit>
bool groupedOrder(unsigned int count, unsigned int maxGroups, Group group, Key key, Emit emit,
                  std::vector<unsigned int>& order, std::vector<OrderGroup>& groups) {
  order.clear();
  groups.clear();
  grouped::GroupNumbers numbers;
  const unsigned int most = std::min(maxGroups, 65535u);
  const unsigned int threads = grouped::threadsFor(count, count / (grouped::THREADS_FROM / 4));
  if (!(threads > 1 ? grouped::numberGroupsInParts(count, most, threads, group, numbers)
                    : grouped::numberGroups(count, most, group, numbers))) {
    groups.clear();
    return false;
  }
  std::vector<unsigned int> next;
  grouped::orderGroups(numbers, groups, next);
  grouped::distribute(count, numbers, next, order);
  numbers = grouped::GroupNumbers();
  grouped::sortGroups(groups, key, emit, order);
  return true;
}

}  // namespace vornis
