#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vornis {

class AttributeSet;

/// What one entry of a file system takes by itself (as lstat says, or as an
/// ncdu export recorded it).
struct DiskEntry {
  enum Kind : unsigned char { FILE, FOLDER, LINK, OTHER };
  double apparent = 0;        ///< st_size: bytes as du -b counts them
  double allocated = 0;       ///< st_blocks x 512: bytes as du counts them
  std::int64_t modified = 0;  ///< st_mtime, seconds since the epoch
  Kind kind = FILE;
};

/// The figures of a file-system tree per node, as du gives them for the
/// node's path: "size" and "diskUsage" add up the node and everything below
/// it, a hard-linked inode once however many of its names lie below;
/// "files" counts the regular files at or below the node; "modified" is the
/// newest time at or below it; "kind" is "file", "folder", "link" or
/// "other". Entries are numbered as the tree's nodes, each parent before its
/// children. O(entries + the paths from hard links up to where they meet).
class DiskUsage {
 public:
  /// hasModified: the entries carry times ("modified" is made).
  explicit DiskUsage(bool hasModified = true) : hasModified(hasModified) {}

  /// Adds the next entry; a non-folder of several hard links names its
  /// inode (device, inode), so that it is counted once.
  void add(const DiskEntry& entry) { entries.push_back(entry); }
  void addHardLink(std::uint64_t device, std::uint64_t inode) {
    links.push_back({static_cast<unsigned>(entries.size() - 1), device, inode});
  }
  void setModified(bool present) { hasModified = present; }
  std::size_t size() const { return entries.size(); }
  DiskEntry& operator[](std::size_t i) { return entries[i]; }

  /// Keeps the entries whose newIndex is not the invalid id, renumbered so.
  void renumber(const std::vector<unsigned>& newIndex, unsigned kept);

  /// Adds the columns "size", "diskUsage", "files", ["modified",] "kind" to
  /// attributes, parents[i] being entry i's parent (the invalid id for the
  /// root); the entries are consumed.
  void addTo(AttributeSet& attributes, const std::vector<unsigned>& parents);

 private:
  struct HardLink {
    unsigned entry;
    std::uint64_t device, inode;
  };
  void countLinksOnce(const std::vector<unsigned>& parents, std::vector<double>& size,
                      std::vector<double>& usage) const;

  bool hasModified;
  std::vector<DiskEntry> entries;
  std::vector<HardLink> links;
};

}  // namespace vornis
