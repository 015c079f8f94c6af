#include "DiskUsage.h"

#include <vornis/Node.h>
#include <algorithm>
#include <tuple>

#include "AttributeSet.h"

namespace vornis {

namespace {

const char* kindName(DiskEntry::Kind kind) {
  switch (kind) {
    case DiskEntry::FOLDER:
      return "folder";
    case DiskEntry::LINK:
      return "link";
    case DiskEntry::OTHER:
      return "other";
    case DiskEntry::FILE:
      break;
  }
  return "file";
}

// Fills column with values, sized once to the entries.
void fillNumbers(AttributeColumn* column, const std::vector<double>& values) {
  if (!column) return;
  column->reserve(static_cast<unsigned>(values.size()));
  column->setKind(AttributeColumn::Kind::NUMBER);
  for (unsigned i = 0; i < values.size(); ++i)
    if (values[i] != 0) column->setNumber(i, values[i]);
}

}  // namespace

void DiskUsage::renumber(const std::vector<unsigned>& newIndex, unsigned kept) {
  std::vector<DiskEntry> renumbered(kept);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (newIndex[i] != node::INVALID_ID) renumbered[newIndex[i]] = entries[i];
  entries.swap(renumbered);
  std::vector<HardLink> keptLinks;
  for (HardLink link : links) {
    if (newIndex[link.entry] == node::INVALID_ID) continue;
    link.entry = newIndex[link.entry];
    keptLinks.push_back(link);
  }
  links.swap(keptLinks);
}

// Each further name of an inode adds its size to the nodes above it up to
// the first one that already counts the inode through an earlier name; that
// node and those above it take the size off again. The names of one inode
// are handled together, marking the nodes that count it.
void DiskUsage::countLinksOnce(const std::vector<unsigned>& parents, std::vector<double>& size,
                               std::vector<double>& usage) const {
  if (links.size() < 2) return;
  std::vector<HardLink> sorted = links;
  std::sort(sorted.begin(), sorted.end(), [](const HardLink& a, const HardLink& b) {
    return std::tie(a.device, a.inode, a.entry) < std::tie(b.device, b.inode, b.entry);
  });
  std::vector<unsigned> counting(entries.size(), node::INVALID_ID);  // the group that marked a node
  for (std::size_t first = 0; first < sorted.size();) {
    std::size_t end = first + 1;
    while (end < sorted.size() && sorted[end].device == sorted[first].device &&
           sorted[end].inode == sorted[first].inode)
      ++end;
    const unsigned group = static_cast<unsigned>(first);
    for (unsigned at = sorted[first].entry; at != node::INVALID_ID; at = parents[at])
      counting[at] = group;
    for (std::size_t k = first + 1; k < end; ++k) {
      unsigned name = sorted[k].entry;
      if (counting[name] == group) continue;  // the same entry listed twice
      unsigned at = name;
      while (at != node::INVALID_ID && counting[at] != group) {
        counting[at] = group;
        at = parents[at];
      }
      if (at == node::INVALID_ID)
        continue;  // not below the first name's root: nothing counts it twice
      size[at] -= entries[name].apparent;
      usage[at] -= entries[name].allocated;
    }
    first = end;
  }
}

void DiskUsage::addTo(AttributeSet& attributes, const std::vector<unsigned>& parents) {
  const std::size_t n = entries.size();
  std::vector<double> size(n), usage(n), files(n), newest;
  for (std::size_t i = 0; i < n; ++i) {
    size[i] = entries[i].apparent;
    usage[i] = entries[i].allocated;
    files[i] = entries[i].kind == DiskEntry::FILE ? 1 : 0;
  }
  if (hasModified) {
    newest.resize(n);
    for (std::size_t i = 0; i < n; ++i) newest[i] = static_cast<double>(entries[i].modified);
  }
  countLinksOnce(parents, size, usage);
  // Children come after their parent: one backward pass adds everything up.
  for (std::size_t i = n; i-- > 1;) {
    unsigned parent = parents[i];
    if (parent == node::INVALID_ID) continue;
    size[parent] += size[i];
    usage[parent] += usage[i];
    files[parent] += files[i];
    if (hasModified) newest[parent] = std::max(newest[parent], newest[i]);
  }
  fillNumbers(attributes.add("size", true), size);
  fillNumbers(attributes.add("diskUsage", true), usage);
  fillNumbers(attributes.add("files", true), files);
  if (hasModified) fillNumbers(attributes.add("modified", false), newest);
  if (AttributeColumn* kind = attributes.add("kind", false)) {
    // Most entries are files: the default, not stored.
    kind->setTextDefault("file");
    kind->setKind(AttributeColumn::Kind::STRING);
    for (unsigned i = 0; i < n; ++i)
      if (entries[i].kind != DiskEntry::FILE) kind->setText(i, kindName(entries[i].kind));
  }
  std::vector<DiskEntry>().swap(entries);
  std::vector<HardLink>().swap(links);
}

}  // namespace vornis
