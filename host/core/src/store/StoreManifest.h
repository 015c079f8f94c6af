#pragma once
#include <vornis/internal/TreeStore.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

/// The parsed manifest.json of a store, its counts checked against each
/// other: every level's chunks add up to its count, the levels to the
/// nodes, the label index's chunks to the nodes; one root; attribute names
/// unique and usable inside a file name; the weight a number attribute.
struct StoreManifest {
  struct Level {
    std::uint64_t count = 0;
    std::vector<std::uint64_t> chunks;
  };
  std::uint64_t nodes = 0;
  double layoutWidth = 0, rowHeight = 0, rowGap = 0;
  std::string weight;
  std::vector<Level> levels;
  std::vector<std::uint64_t> labelChunks;
  std::vector<TreeStore::Attribute> attributes;
  TreeStore::Input input;
  std::string root;

  /// Largest manifest read; one listing a chunk per few thousand nodes of
  /// a billion-node tree stays far below it.
  static constexpr std::size_t MAX_BYTES = std::size_t(64) << 20;

  /// False with what is wrong in error (without the file name).
  static bool parse(std::string_view text, StoreManifest& manifest, std::string& error);
};

}  // namespace vornis
