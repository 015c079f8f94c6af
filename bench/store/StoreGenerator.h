#pragma once
// A large store written level by level without holding the tree: a
// generated tree (level counts growing twentyfold, each parent's share of
// the next level drawn from a hash of its position, about one in five a
// leaf), laid out by node counts as the weighted icicle lays it out
// (descendants + 1), labels "n<id>", and its label index enumerated in
// label order (decimal numbers in lexicographic order), so nothing is
// sorted. Memory: about 24 bytes per node of the two widest levels.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vornis::bench {

namespace storegen {

inline std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Writes one NumPy 1.0 array of one dimension.
inline void writeNpy(const std::string& path, const char* descr, const void* values,
                     std::size_t count, std::size_t itemSize) {
  std::string dict = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" +
                     std::to_string(count) + ",), }";
  dict.append((64 - (10 + dict.size() + 1) % 64) % 64, ' ');
  dict += '\n';
  std::string header = "\x93NUMPY";
  header += char(1);
  header += char(0);
  header += char(dict.size() & 0xff);
  header += char(dict.size() >> 8);
  std::ofstream out(path, std::ios::binary);
  out << header << dict;
  out.write(static_cast<const char*>(values), std::streamsize(count * itemSize));
}

template <typename T>
void writeSlice(const std::string& path, const char* descr, const std::vector<T>& values,
                std::uint64_t from, std::uint64_t to) {
  writeNpy(path, descr, values.data() + from, to - from, sizeof(T));
}

// The positions in level below where each parent's children start (count
// + 1 entries): shares by hashed weights, about one parent in five a leaf.
inline std::vector<std::int64_t> firstChildren(std::uint32_t level, std::uint64_t count,
                                               std::uint64_t below) {
  std::vector<std::int64_t> first(count + 1, 0);
  if (below == 0) return first;
  auto weight = [&](std::uint64_t p) -> std::uint64_t {
    const std::uint64_t h = mix((std::uint64_t(level) << 40) ^ p);
    return h % 5 == 0 && count > 1 ? 0 : 1 + h % 13;
  };
  std::uint64_t total = 0;
  for (std::uint64_t p = 0; p < count; ++p) total += weight(p);
  if (total == 0) total = 1;
  std::uint64_t sum = 0;
  for (std::uint64_t p = 0; p < count; ++p) {
    first[p] = std::int64_t((unsigned __int128)below * sum / total);
    sum += weight(p);
  }
  first[count] = std::int64_t(below);
  return first;
}

}  // namespace storegen

/// Writes a store of nodes nodes into folder (emptied first); chunk: the
/// positions per chunk file. Prints its steps on standard error.
inline void generateStore(const std::string& folder, std::uint64_t nodes,
                          std::uint64_t chunk = std::uint64_t(1) << 20) {
  namespace fs = std::filesystem;
  using namespace storegen;
  fs::remove_all(folder);
  fs::create_directories(folder + "/labelIndex");
  std::vector<std::uint64_t> counts{1};
  std::uint64_t placed = 1;
  while (placed < nodes) {
    const std::uint64_t next = std::min(nodes - placed, counts.back() * 20);
    counts.push_back(next);
    placed += next;
  }
  const std::uint32_t levels = std::uint32_t(counts.size());
  std::vector<std::uint64_t> start(levels + 1, 0);
  for (std::uint32_t l = 0; l < levels; ++l) start[l + 1] = start[l] + counts[l];
  auto file = [&](std::uint32_t l, const std::string& name, std::size_t k) {
    return folder + "/levels/" + std::to_string(l) + "/" + name + "." + std::to_string(k) + ".npy";
  };
  for (std::uint32_t l = 0; l < levels; ++l)
    fs::create_directories(folder + "/levels/" + std::to_string(l));

  // Bottom up: children, descendants, heights; the parents of the level below.
  std::vector<std::uint64_t> descBelow;
  std::vector<std::uint32_t> heightBelow;
  for (std::uint32_t l = levels; l-- > 0;) {
    std::fprintf(stderr, "store: level %u bottom up (%llu nodes)\n", l,
                 (unsigned long long)counts[l]);
    const std::uint64_t n = counts[l], below = l + 1 < levels ? counts[l + 1] : 0;
    const std::vector<std::int64_t> first = firstChildren(l, n, below);
    std::vector<std::uint32_t> children(n), height(n, 0);
    std::vector<std::uint64_t> desc(n, 0);
    std::vector<std::int64_t> parentBelow(below);
    for (std::uint64_t p = 0; p < n; ++p) {
      children[p] = std::uint32_t(first[p + 1] - first[p]);
      for (std::int64_t c = first[p]; c < first[p + 1]; ++c) {
        desc[p] += descBelow[c] + 1;
        height[p] = std::max(height[p], heightBelow[c] + 1);
        parentBelow[c] = std::int64_t(p);
      }
    }
    for (std::uint64_t from = 0, k = 0; from < n; from += chunk, ++k) {
      const std::uint64_t to = std::min(n, from + chunk);
      writeSlice(file(l, "firstChild", k), "<i8", first, from, to);
      writeSlice(file(l, "children", k), "<u4", children, from, to);
      writeSlice(file(l, "descendants", k), "<u8", desc, from, to);
      writeSlice(file(l, "height", k), "<u4", height, from, to);
    }
    for (std::uint64_t from = 0, k = 0; from < below; from += chunk, ++k)
      writeSlice(file(l + 1, "parent", k), "<i8", parentBelow, from, std::min(below, from + chunk));
    if (l == 0) {
      const std::int64_t none = -1;
      writeNpy(file(0, "parent", 0), "<i8", &none, 1, 8);
    }
    descBelow = std::move(desc);
    heightBelow = std::move(height);
  }

  // Top down: the bars by node counts, the labels.
  std::vector<double> left{0.0}, span{1000.0};
  std::vector<std::uint64_t> descHere;
  for (std::uint32_t l = 0; l < levels; ++l) {
    std::fprintf(stderr, "store: level %u top down\n", l);
    const std::uint64_t n = counts[l];
    std::vector<double> x(n), width(n);
    if (l == 0) {
      x[0] = 500.0;
      width[0] = 1000.0;
    }
    for (std::uint64_t from = 0, k = 0; from < n; from += chunk, ++k) {
      const std::uint64_t to = std::min(n, from + chunk);
      if (l > 0)
        for (std::uint64_t i = from; i < to; ++i) {
          width[i] = span[i];
          x[i] = left[i] + span[i] / 2;
        }
      writeSlice(file(l, "x", k), "<f8", x, from, to);
      writeSlice(file(l, "width", k), "<f8", width, from, to);
      std::vector<std::uint64_t> offsets{0};
      std::string bytes;
      for (std::uint64_t i = from; i < to; ++i) {
        bytes += "n" + std::to_string(start[l] + i);
        offsets.push_back(bytes.size());
      }
      writeNpy(file(l, "labelOffsets", k), "<u8", offsets.data(), offsets.size(), 8);
      writeNpy(file(l, "labels", k), "|u1", bytes.data(), bytes.size(), 1);
    }
    if (l + 1 == levels) break;
    // The next level's bars: each parent's span cut by its children's counts.
    const std::uint64_t below = counts[l + 1];
    const std::vector<std::int64_t> first = firstChildren(l, n, below);
    std::vector<std::uint64_t> descNext(below);
    {
      // Descendants of the level below, read back from its files.
      std::uint64_t at = 0;
      for (std::size_t k = 0; at < below; ++k) {
        std::ifstream in(file(l + 1, "descendants", k), std::ios::binary);
        in.seekg(0, std::ios::end);
        const std::uint64_t size = std::uint64_t(in.tellg());
        const std::uint64_t values = std::min<std::uint64_t>(chunk, below - at);
        in.seekg(std::streamoff(size - values * 8));
        in.read(reinterpret_cast<char*>(descNext.data() + at), std::streamsize(values * 8));
        at += values;
      }
    }
    std::vector<double> nextLeft(below), nextSpan(below);
    for (std::uint64_t p = 0; p < n; ++p) {
      const double parentSpan = l == 0 ? 1000.0 : span[p];
      double total = 0;
      for (std::int64_t c = first[p]; c < first[p + 1]; ++c) total += double(descNext[c] + 1);
      double edge = l == 0 ? 0.0 : left[p];
      for (std::int64_t c = first[p]; c < first[p + 1]; ++c) {
        nextLeft[c] = edge;
        nextSpan[c] = parentSpan * (double(descNext[c] + 1) / total);
        edge += nextSpan[c];
      }
    }
    left = std::move(nextLeft);
    span = std::move(nextSpan);
  }

  // The label index: "n<id>" in byte order is the ids in decimal lexicographic order.
  std::fprintf(stderr, "store: label index\n");
  std::vector<std::uint64_t> ids;
  ids.reserve(std::min(nodes, chunk));
  std::string indexChunks;
  std::size_t k = 0;
  auto flush = [&] {
    writeNpy(folder + "/labelIndex/ids." + std::to_string(k++) + ".npy", "<u8", ids.data(),
             ids.size(), 8);
    indexChunks += (indexChunks.empty() ? "" : ", ") + std::to_string(ids.size());
    ids.clear();
  };
  // 0 first ("n0"), then 1, 10, 100, ..., 11, ...: each number's decimal
  // extensions before its successor.
  ids.push_back(0);
  std::uint64_t id = 1;
  for (std::uint64_t i = 1; i < nodes; ++i) {
    if (ids.size() == chunk) flush();
    ids.push_back(id);
    if (id * 10 < nodes) {
      id *= 10;
    } else {
      while (id % 10 == 9 || id + 1 >= nodes) id /= 10;
      ++id;
    }
  }
  if (!ids.empty()) flush();

  std::string levelList;
  for (std::uint32_t l = 0; l < levels; ++l) {
    std::string chunks;
    for (std::uint64_t from = 0; from < counts[l]; from += chunk)
      chunks += (chunks.empty() ? "" : ", ") + std::to_string(std::min(chunk, counts[l] - from));
    levelList += std::string(l ? ", " : "") + "{\"count\": " + std::to_string(counts[l]) +
                 ", \"chunks\": [" + chunks + "]}";
  }
  std::ofstream(folder + "/manifest.json")
      << "{\"format\": \"vornis-store\", \"version\": 1, \"nodes\": " << nodes
      << ", \"layoutWidth\": 1000.0, \"rowHeight\": 20.0, \"rowGap\": 4.0, \"weight\": null"
      << ", \"levels\": [" << levelList << "], \"labelIndex\": {\"chunks\": [" << indexChunks
      << "]}, \"attributes\": [], \"input\": {\"kind\": \"paths\", \"files\": [], \"rows\": "
      << nodes << ", \"badRows\": 0, \"reports\": []}, \"root\": \"n0\""
      << ", \"created\": \"2027-01-02T00:00:00Z\", \"job\": {\"workers\": 1, \"seconds\": 0}}\n";
}

}  // namespace vornis::bench
