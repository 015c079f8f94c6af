#pragma once
// The trees of the importer benchmark, written as files: the random
// recursive tree (the parent of node i is uniform below i, fixed seed) and
// the path, as a JSON table and as Newick.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace vornis {
namespace bench {

inline std::vector<unsigned> randomRecursiveParents(unsigned count, std::uint64_t seed = 42) {
  std::mt19937_64 random(seed);
  std::vector<unsigned> parents(count, 0);
  // Modulo rather than a distribution, so that every library makes the same tree.
  for (unsigned i = 1; i < count; ++i) parents[i] = static_cast<unsigned>(random() % i);
  return parents;
}

inline std::vector<unsigned> pathParents(unsigned count) {
  std::vector<unsigned> parents(count, 0);
  for (unsigned i = 1; i < count; ++i) parents[i] = i - 1;
  return parents;
}

/// [{"id":0,"parent":null,"name":"n0"},{"id":1,"parent":0,"name":"n1"},...]
inline std::string jsonTable(const std::vector<unsigned>& parents) {
  std::string text = "[\n";
  char row[96];
  for (unsigned i = 0; i < parents.size(); ++i) {
    if (i == 0)
      std::snprintf(row, sizeof row, "{\"id\":0,\"parent\":null,\"name\":\"n0\"}");
    else
      std::snprintf(row, sizeof row, ",\n{\"id\":%u,\"parent\":%u,\"name\":\"n%u\"}", i, parents[i],
                    i);
    text += row;
  }
  return text + "\n]\n";
}

/// The same tree in Newick, labels "n<i>", branch lengths 0.1 to 9.9.
inline std::string newick(const std::vector<unsigned>& parents) {
  const unsigned count = static_cast<unsigned>(parents.size());
  std::vector<unsigned> first(count + 1, 0), children(count > 0 ? count - 1 : 0);
  for (unsigned i = 1; i < count; ++i) ++first[parents[i] + 1];
  for (unsigned i = 0; i < count; ++i) first[i + 1] += first[i];
  std::vector<unsigned> fill(first.begin(), first.end() - 1);
  for (unsigned i = 1; i < count; ++i) children[fill[parents[i]]++] = i;
  std::string text;
  char tail[48];
  // Frames: a node and the index of its next child to write.
  std::vector<std::pair<unsigned, unsigned>> stack{{0, first[0]}};
  if (first[1] > first[0]) text += '(';
  while (!stack.empty()) {
    auto& [n, next] = stack.back();
    if (next < first[n + 1]) {
      if (next > first[n]) text += ',';
      unsigned child = children[next++];
      if (first[child + 1] > first[child]) text += '(';
      stack.emplace_back(child, first[child]);
      continue;
    }
    if (first[n + 1] > first[n]) text += ')';
    std::snprintf(tail, sizeof tail, "n%u:%.1f", n, 0.1 + (n % 99) / 10.0);
    text += tail;
    stack.pop_back();
  }
  return text + ";\n";
}

inline bool writeFile(const std::string& path, const std::string& content) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && ok;
}

}  // namespace bench
}  // namespace vornis
