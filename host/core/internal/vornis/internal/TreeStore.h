#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

/// A tree indexed ahead of time into a folder of per-level arrays (a
/// "store": manifest.json, levels/<L>/<NAME>.<K>.npy, labelIndex/ids.<K>.npy;
/// docs/store.md gives the layout), read in place through read-only memory
/// maps: opening one reads its manifest only, and a query maps the chunk it
/// needs (all of that chunk's arrays, checked once: headers, lengths, file
/// sizes, parents within the level above and in order, children within the
/// level below, label and text offsets ordered and within their bytes).
///
/// Nodes are named by store id: the levels one after another, each in
/// layout order (left to right), so the root is 0 and a node's children
/// are consecutive ids of the next level.
///
/// A chunk that fails its check is never read: queries into it answer as
/// for an absent node (NONE, 0, NaN, empty) and failure() says which file
/// is wrong and how. checkAll() checks every chunk up front. Queries may
/// come from several threads (mapping takes a lock; reading does not).
class TreeStore {
 public:
  static constexpr std::uint64_t NONE = UINT64_MAX;
  /// Level counts are kept below this, so that ids and sums never overflow.
  static constexpr std::uint64_t MAX_NODES = std::uint64_t(1) << 40;

  enum class AttributeKind { NUMBER, TEXT };
  struct Attribute {
    std::string name;
    AttributeKind kind = AttributeKind::NUMBER;
    /// The value is the subtree's total (a size summed below the node).
    bool summed = false;
  };
  /// Where the store came from, as the manifest says.
  struct Input {
    std::string kind;  ///< "paths" or "table"
    std::vector<std::string> files;
    std::uint64_t rows = 0, badRows = 0;
  };

  /// Opens the store in folder (its manifest.json is read and checked:
  /// format "vornis-store" version 1, counts that add up, attribute names
  /// that are plain file-name parts, a weight that is a number attribute).
  /// Null with "FOLDER/manifest.json: what is wrong" in error.
  static std::unique_ptr<TreeStore> open(const std::string& folder, std::string& error);
  /// True when folder holds a manifest.json (what the viewer opens as a store).
  static bool isStore(const std::string& folder);

  ~TreeStore();
  TreeStore(const TreeStore&) = delete;
  TreeStore& operator=(const TreeStore&) = delete;

  // --- The manifest: O(1) --------------------------------------------
  const std::string& folder() const;
  std::uint64_t size() const;
  std::uint32_t numberOfLevels() const;
  std::uint64_t levelStart(std::uint32_t level) const;
  std::uint64_t levelCount(std::uint32_t level) const;
  double layoutWidth() const;
  double rowHeight() const;
  double rowGap() const;
  /// The attribute the layout weighs by; empty when it weighs node counts.
  const std::string& weight() const;
  const std::vector<Attribute>& attributes() const;
  /// The attribute's index in attributes(); -1 when there is none of that name.
  int attributeIndex(std::string_view name) const;
  const std::string& rootLabel() const;
  const Input& input() const;

  // --- By store id: O(log levels + log chunks), a chunk mapped on first use
  /// The level of id; levels() when id is beyond the store.
  std::uint32_t level(std::uint64_t id) const;
  std::uint64_t position(std::uint64_t id) const;
  /// NONE for the root (and an id beyond the store).
  std::uint64_t parent(std::uint64_t id) const;
  /// The first child's id (where they would start for a leaf) and their number.
  std::uint64_t firstChild(std::uint64_t id) const;
  std::uint32_t childCount(std::uint64_t id) const;
  std::uint64_t descendants(std::uint64_t id) const;
  std::uint32_t height(std::uint64_t id) const;
  /// The bar's centre and width in layout units (0 .. layoutWidth()).
  double x(std::uint64_t id) const;
  double width(std::uint64_t id) const;
  /// The label's UTF-8 bytes, valid while the store lives.
  std::string_view label(std::uint64_t id) const;
  /// Everything the walk and a frame read of one node, in one look-up.
  struct Record {
    std::uint64_t parent = NONE, firstChild = NONE, descendants = 0;
    std::uint32_t children = 0, height = 0, level = 0;
    double x = 0, width = 0;
    std::string_view label;
  };
  /// False (and record untouched) for an id beyond the store or in a chunk
  /// that failed its check.
  bool read(std::uint64_t id, Record& record) const;
  /// A number attribute's value (NaN where absent or for a text attribute).
  double number(std::uint64_t id, int attribute) const;
  /// A text attribute's bytes (empty where absent or for a number attribute).
  std::string_view text(std::uint64_t id, int attribute) const;

  // --- The label index -------------------------------------------------
  /// Up to limit ids whose label starts with prefix, ASCII letters folded
  /// to lower case, in the index's order (by folded label, then id):
  /// a binary search, O(log n) labels read plus one per answer.
  std::vector<std::uint64_t> findPrefix(std::string_view prefix, std::size_t limit) const;

  // --- Checks ------------------------------------------------------------
  /// Maps and checks every chunk now (O(n)); false with failure()'s message.
  bool checkAll(std::string& error) const;
  /// The first chunk that failed its check: "FILE: what is wrong"; empty while none did.
  std::string failure() const;

 private:
  TreeStore();
  struct Data;
  std::unique_ptr<Data> data;
};

}  // namespace vornis
