/*
 * Turns a tree held as parallel vectors, indexed by store id, into a chunked store on disk.
 * storeOfGraph computes a layout, numbers the nodes in the order the layout visits them and fills
 * a StoreContents; a test may also fill one by hand. writeStore takes the id order as given,
 * derives levels, child counts, heights and the label order from it, then writes the arrays and,
 * last, the manifest that records the chunk sizes. writeNpy and jsonText do the byte formatting
 * for the arrays and the manifest.
 */
#pragma once
// Writes stores (a folder of per-level .npy arrays, a label index and a
// manifest) for tests: from a plain description of a tree in layout order,
// or from an in-memory graph laid out by weight exactly as the viewer's
// weighted icicle lays it out. Independent of the indexing job.
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/WeightedIcicleLayout.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vornis::testsupport {

/// A tree in store order: ids level after level, left to right, so that a
/// node's children are consecutive ids of the next level.
struct StoreContents {
  static constexpr std::uint64_t NO_PARENT = UINT64_MAX;
  std::vector<std::uint64_t> parent;  // by id; NO_PARENT for the root (id 0)
  std::vector<std::string> label;
  std::vector<double> x, width;
  // Each inner vector holds one value per id, like parent and label. The attribute name becomes
  // part of a file name in writeStore, so it must not contain a slash.
  std::vector<std::pair<std::string, std::vector<double>>> numbers;  // NaN where absent
  std::vector<std::pair<std::string, std::vector<std::string>>> texts;
  std::vector<bool> summed;  // per number attribute
  std::string weight;        // empty: none
  // Most nodes per array file, counted within a level and again within the label index. It must be
  // above zero, because the chunk loops advance by it.
  std::uint64_t chunkSize = 1000;
  double layoutWidth = 1000.0;
};

/// A NumPy 1.0 file of one dimension (descr "<u8", "|u1", ...).
inline void writeNpy(const std::string& path, const char* descr, const void* values,
                     std::size_t count, std::size_t itemSize) {
  std::string dict = std::string("{'descr': '") + descr + "', 'fortran_order': False, 'shape': (" +
                     std::to_string(count) + ",), }";
  // The 10 bytes are the magic (6), the version (2) and the header length (2); the 1 is the
  // closing newline. For three "<u8" values the dictionary has 57 characters, so unpadded is 68,
  // 60 spaces are added and the data starts at byte 128. The outer % 64 adds nothing when the size
  // already fits.
  const std::size_t unpadded = 10 + dict.size() + 1;
  dict.append((64 - unpadded % 64) % 64, ' ');
  dict += '\n';
  std::string bytes = "\x93NUMPY";
  bytes += char(1);
  bytes += char(0);
  // The length counts the padding and the newline, low byte first, so it is taken only after both
  // were appended.
  bytes += char(dict.size() & 0xff);
  bytes += char(dict.size() >> 8);
  bytes += dict;
  bytes.append(static_cast<const char*>(values), count * itemSize);
  std::ofstream(path, std::ios::binary) << bytes;
}

// Takes the item size from T, so descr has to name a type of the same width: "<u4" goes with
// uint32_t, "<i8" with int64_t.
template <typename T>
void writeNpy(const std::string& path, const char* descr, const std::vector<T>& values) {
  writeNpy(path, descr, values.data(), values.size(), sizeof(T));
}

inline std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      // Room for the six characters of an escape and the terminating zero. The unsigned cast in
      // the test above keeps bytes from 0x80 up out of this branch where char is signed.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

/// Writes contents as a store in folder (made or emptied first).
inline void writeStore(const std::string& folder, const StoreContents& contents) {
  namespace fs = std::filesystem;
  fs::remove_all(folder);
  const std::size_t n = contents.parent.size();
  // Levels from the parents (parents come before their children).
  std::vector<std::uint32_t> level(n, 0);
  // Only id 0 may have NO_PARENT: any other id uses its parent as an index here. The last id lies
  // on the deepest level, which is why level.back() gives the number of levels.
  for (std::size_t id = 1; id < n; ++id) level[id] = level[contents.parent[id]] + 1;
  const std::uint32_t levels = n ? level.back() + 1 : 0;
  std::vector<std::uint64_t> start(levels + 1, 0);
  // Counts go one slot to the right, so that the running sum turns them into first ids: levels of
  // 1, 2 and 3 nodes give 0, 1, 3, 6. Level l is then the ids from start[l] up to, but not
  // including, start[l + 1].
  for (std::size_t id = 0; id < n; ++id) ++start[level[id] + 1];
  for (std::uint32_t l = 0; l < levels; ++l) start[l + 1] += start[l];
  // Children, descendants and heights, bottom up.
  std::vector<std::uint32_t> children(n, 0), height(n, 0);
  std::vector<std::uint64_t> descendants(n, 0);
  // Going down through the ids, a node's own totals are complete before they are added to its
  // parent. The loop stops after id 1, since the root has no parent to add to.
  for (std::size_t id = n; id-- > 1;) {
    const std::uint64_t p = contents.parent[id];
    ++children[p];
    descendants[p] += descendants[id] + 1;
    height[p] = std::max(height[p], height[id] + 1);
  }
  // Positions count from the start of the next level, not from id 0. Child counts 2, 0, 1 give 0,
  // 2, 2: a leaf gets the running position too, so only children tells whether the value points at
  // a child.
  std::vector<std::int64_t> firstChild(n, 0);
  for (std::uint32_t l = 0; l < levels; ++l) {
    std::int64_t next = 0;  // position in level l + 1
    for (std::uint64_t id = start[l]; id < start[l + 1]; ++id) {
      firstChild[id] = next;
      next += children[id];
    }
  }
  std::string manifestLevels;
  for (std::uint32_t l = 0; l < levels; ++l) {
    const std::string dir = folder + "/levels/" + std::to_string(l);
    fs::create_directories(dir);
    std::string chunkList;
    std::size_t k = 0;
    // Chunks never cross a level, and k starts at 0 again on each. With chunkSize 1000, a level of
    // 2500 nodes becomes files 0, 1 and 2 with 1000, 1000 and 500 nodes.
    for (std::uint64_t from = start[l]; from < start[l + 1]; from += contents.chunkSize, ++k) {
      const std::uint64_t to = std::min(start[l + 1], from + contents.chunkSize);
      auto slice = [&](const auto& values) {
        using T = typename std::decay_t<decltype(values)>::value_type;
        return std::vector<T>(values.begin() + from, values.begin() + to);
      };
      auto name = [&](const std::string& array) {
        return dir + "/" + array + "." + std::to_string(k) + ".npy";
      };
      // Stored as positions within the level above, the same way as firstChild, with -1 on the
      // root's level.
      std::vector<std::int64_t> parents;
      for (std::uint64_t id = from; id < to; ++id)
        parents.push_back(l == 0 ? -1 : std::int64_t(contents.parent[id] - start[l - 1]));
      writeNpy(name("parent"), "<i8", parents);
      writeNpy(name("firstChild"), "<i8", slice(firstChild));
      writeNpy(name("children"), "<u4", slice(children));
      writeNpy(name("descendants"), "<u8", slice(descendants));
      writeNpy(name("height"), "<u4", slice(height));
      writeNpy(name("x"), "<f8", slice(contents.x));
      writeNpy(name("width"), "<f8", slice(contents.width));
      auto writeTexts = [&](const std::vector<std::string>& texts, const std::string& offsets,
                            const std::string& bytes) {
        // One offset more than there are texts, counted from the start of this chunk's bytes:
        // "ab", "" and "c" give 0, 2, 2, 3. Text i runs from offset i to offset i + 1, so an empty
        // text needs no special mark.
        std::vector<std::uint64_t> at{0};
        std::vector<std::uint8_t> arena;
        for (std::uint64_t id = from; id < to; ++id) {
          arena.insert(arena.end(), texts[id].begin(), texts[id].end());
          at.push_back(arena.size());
        }
        writeNpy(name(offsets), "<u8", at);
        writeNpy(name(bytes), "|u1", arena);
      };
      writeTexts(contents.label, "labelOffsets", "labels");
      for (const auto& [attribute, values] : contents.numbers)
        writeNpy(name("attr." + attribute), "<f8", slice(values));
      for (const auto& [attribute, values] : contents.texts)
        writeTexts(values, "attr." + attribute + ".offsets", "attr." + attribute + ".bytes");
      chunkList += (chunkList.empty() ? "" : ", ") + std::to_string(to - from);
    }
    manifestLevels += std::string(l ? ", " : "") +
                      "{\"count\": " + std::to_string(start[l + 1] - start[l]) + ", \"chunks\": [" +
                      chunkList + "]}";
  }
  // The label index: ids by label with ASCII letters folded, ties by id.
  auto fold = [](std::string s) {
    for (char& c : s)
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
  };
  std::vector<std::string> folded(n);
  for (std::size_t id = 0; id < n; ++id) folded[id] = fold(contents.label[id]);
  std::vector<std::uint64_t> ids(n);
  for (std::size_t id = 0; id < n; ++id) ids[id] = id;
  // The ids start in ascending order and the sort is stable, so labels that fold alike, such as
  // "Beta" and "beta", stay in id order. Bytes outside ASCII are compared unfolded.
  std::stable_sort(ids.begin(), ids.end(),
                   [&](std::uint64_t a, std::uint64_t b) { return folded[a] < folded[b]; });
  // Also creates folder itself when the tree is empty and no level directory was made, so that the
  // manifest can still be written.
  fs::create_directories(folder + "/labelIndex");
  std::string indexChunks;
  std::size_t k = 0;
  for (std::uint64_t from = 0; from < n; from += contents.chunkSize, ++k) {
    const std::uint64_t to = std::min<std::uint64_t>(n, from + contents.chunkSize);
    writeNpy(folder + "/labelIndex/ids." + std::to_string(k) + ".npy", "<u8",
             std::vector<std::uint64_t>(ids.begin() + from, ids.begin() + to));
    indexChunks += (indexChunks.empty() ? "" : ", ") + std::to_string(to - from);
  }
  std::string attributes;
  // A summed list shorter than numbers is allowed; attributes past its end are written as not
  // summed.
  for (std::size_t a = 0; a < contents.numbers.size(); ++a)
    attributes += std::string(attributes.empty() ? "" : ", ") +
                  "{\"name\": " + jsonText(contents.numbers[a].first) +
                  ", \"type\": \"number\", \"summed\": " +
                  (a < contents.summed.size() && contents.summed[a] ? "true" : "false") + "}";
  for (const auto& text : contents.texts)
    attributes += std::string(attributes.empty() ? "" : ", ") +
                  "{\"name\": " + jsonText(text.first) + ", \"type\": \"text\", \"summed\": false}";
  // The input, job and creation fields are constants, so equal contents give an equal manifest. An
  // empty tree gets an empty root label.
  std::ofstream(folder + "/manifest.json")
      << "{\"format\": \"vornis-store\", \"version\": 1, \"nodes\": " << n
      << ", \"layoutWidth\": " << contents.layoutWidth << ", \"rowHeight\": 20.0, \"rowGap\": 4.0"
      << ", \"weight\": " << (contents.weight.empty() ? "null" : jsonText(contents.weight))
      << ", \"levels\": [" << manifestLevels << "], \"labelIndex\": {\"chunks\": [" << indexChunks
      << "]}, \"attributes\": [" << attributes
      << "], \"input\": {\"kind\": \"table\", \"files\": [], \"rows\": " << n
      << ", \"badRows\": 0, \"reports\": []}, \"root\": " << jsonText(n ? contents.label[0] : "")
      << ", \"created\": \"2027-01-01T00:00:00Z\", \"job\": {\"workers\": 1, \"seconds\": 0}}\n";
}

/// The store of a graph's tree laid out by weight as the viewer's weighted
/// icicle lays it out (WeightedIcicleLayout, default spacing): subtree
/// weights from the DoubleProperty weight (its values taken as subtree
/// totals; empty: node counts), every DoubleProperty and StringProperty
/// named in numbers and texts kept as attributes.
inline StoreContents storeOfGraph(Graph* graph, const std::string& weight = std::string(),
                                  const std::vector<std::string>& numbers = {},
                                  const std::vector<std::string>& texts = {},
                                  const std::vector<std::string>& summed = {}) {
  // The graph is set first because the node count and the index order used for the weights come
  // from it; the weights must be in place before compute.
  WeightedIcicleLayout icicle;
  icicle.setGraph(graph);
  const uint32_t n = icicle.numberOfNodes();
  if (!weight.empty()) {
    // A weight that is given has to name a DoubleProperty, as the result of the cast is used
    // directly.
    auto* values = dynamic_cast<DoubleProperty*>(graph->getProperty(weight));
    std::vector<double> byIndex(n);
    for (uint32_t i = 0; i < n; ++i) byIndex[i] = values->getNodeValue(icicle.nodeAt(i));
    icicle.setSubtreeWeights(std::move(byIndex));
  }
  icicle.compute();
  StoreContents contents;
  contents.weight = weight;
  std::vector<std::uint64_t> idOfIndex(n, StoreContents::NO_PARENT);
  // A node's position in this vector is its store id, so the visiting order of forEachPlacement
  // decides the ids. writeStore needs that order to be level by level, left to right.
  std::vector<uint32_t> indexOfId;
  icicle.forEachPlacement([&](uint32_t i, double x, double, double width, double) {
    idOfIndex[i] = indexOfId.size();
    indexOfId.push_back(i);
    contents.x.push_back(x);
    contents.width.push_back(width);
  });
  // The forest's parents by node (its own breadth-first arrays are not laid out here).
  std::vector<std::uint64_t> idOfNode;
  for (std::size_t id = 0; id < indexOfId.size(); ++id) {
    const unsigned nodeId = icicle.nodeAt(indexOfId[id]).id;
    // Indexed by the graph's node ids, which may have gaps: placing node 7 first makes the vector
    // 8 long, with NO_PARENT in the slots not filled yet.
    if (nodeId >= idOfNode.size()) idOfNode.resize(nodeId + 1, StoreContents::NO_PARENT);
    idOfNode[nodeId] = id;
  }
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty(names::VIEW_LABEL));
  for (uint32_t i : indexOfId) {
    const node n = icicle.nodeAt(i);
    std::uint64_t parent = StoreContents::NO_PARENT;
    // A node without an incoming edge keeps NO_PARENT. A tree node has at most one, so the
    // callback sets parent once.
    forEach(graph->getInNodes(n), [&](node p) { parent = idOfNode[p.id]; });
    contents.parent.push_back(parent);
    contents.label.push_back(labels ? labels->getNodeValue(n) : std::string());
  }
  // The values are read in store order through indexOfId, so they line up with parent and label.
  // summed gets one entry per number, keeping the two lists equally long.
  for (const std::string& name : numbers) {
    auto* values = dynamic_cast<DoubleProperty*>(graph->getProperty(name));
    std::vector<double> byId;
    for (uint32_t i : indexOfId) byId.push_back(values->getNodeValue(icicle.nodeAt(i)));
    contents.numbers.emplace_back(name, std::move(byId));
    contents.summed.push_back(std::find(summed.begin(), summed.end(), name) != summed.end());
  }
  for (const std::string& name : texts) {
    auto* values = dynamic_cast<StringProperty*>(graph->getProperty(name));
    std::vector<std::string> byId;
    for (uint32_t i : indexOfId) byId.push_back(values->getNodeValue(icicle.nodeAt(i)));
    contents.texts.emplace_back(name, std::move(byId));
  }
  // chunkSize and layoutWidth keep their defaults here; a test that wants several chunks from a
  // small graph lowers chunkSize before calling writeStore.
  return contents;
}

}  // namespace vornis::testsupport
