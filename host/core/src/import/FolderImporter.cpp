// A folder as a tree: one node per entry, label = entry name, with du's
// figures per node (see DiskUsage). Symbolic links are leaves, never
// followed. The walk keeps pending folders on an explicit
// stack and opens each folder relative to its parent's descriptor, never by
// its full path, so depth is not bounded by PATH_MAX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/PluginProgress.h>
#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "AttributeTable.h"
#include "DiskUsage.h"
#include "ImportRun.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

// Descriptors held open along the current path at most; deeper walks
// reopen an ancestor through "..", checked against its identity.
constexpr std::size_t MAX_OPEN_FOLDERS = 64;

struct Entry {
  std::string name;
  bool isFolder;
  DiskEntry disk;
  bool hardLinked;
  dev_t device;
  ino_t inode;
};

DiskEntry::Kind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return DiskEntry::FILE;
  if (S_ISDIR(mode)) return DiskEntry::FOLDER;
  if (S_ISLNK(mode)) return DiskEntry::LINK;
  return DiskEntry::OTHER;
}

DiskEntry diskEntryOf(const struct stat& info) {
  DiskEntry entry;
  entry.apparent = static_cast<double>(info.st_size);
  entry.allocated = static_cast<double>(info.st_blocks) * 512.0;
  entry.modified = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  entry.kind = kindOf(info.st_mode);
  return entry;
}

Entry entryOf(const char* name, const struct stat& info) {
  // A folder's links are its sub-folders' "..": only other entries share inodes.
  bool linked = !S_ISDIR(info.st_mode) && info.st_nlink > 1;
  return {name, S_ISDIR(info.st_mode), diskEntryOf(info), linked, info.st_dev, info.st_ino};
}

// A folder on the path from the root to the one being read.
struct OpenFolder {
  unsigned node;
  int fd;  // -1 while closed to save descriptors
  dev_t device;
  ino_t inode;
};

class FolderWalker {
 public:
  FolderWalker(const std::string& rootPath, PluginProgress* progress, ImportResult& result,
               const ImportContext& context)
      : rootPath(rootPath), progress(progress), result(result), context(context) {
    if (progress) progress->setComment("Importing " + rootPath);
  }
  ~FolderWalker() {
    for (OpenFolder& folder : path)
      if (folder.fd >= 0) close(folder.fd);
  }
  FolderWalker(const FolderWalker&) = delete;
  FolderWalker& operator=(const FolderWalker&) = delete;

  Graph* walk() {
    // The folder asked for may itself be a link; links inside it are not followed.
    struct stat info;
    if (stat(rootPath.c_str(), &info) != 0) fail(rootPath, std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) fail(rootPath, "not a folder");
    unsigned root = tree.addNode(node::INVALID_ID);
    tree.labels[root] = baseName(rootPath);
    int fd = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &info) != 0) {
      int saved = errno;
      if (fd >= 0) close(fd);
      fail(rootPath, std::strerror(saved));
    }
    path.push_back({root, fd, info.st_dev, info.st_ino});
    dropped.push_back(false);
    usage.add(diskEntryOf(info));
    std::vector<Entry> entries;
    if (!list(fd, root, entries)) fail(rootPath, std::strerror(errno));
    addEntries(root, entries);
    while (!pending.empty()) {
      unsigned folder = pending.back();
      pending.pop_back();
      climbTo(tree.parents[folder]);
      if (!enter(folder, entries)) {
        dropped[folder] = true;  // it has no children yet: drop the node alone
        skip(folder, "", std::strerror(errno));
        continue;
      }
      addEntries(folder, entries);
      tell();
    }
    TreeAssembly kept = withoutDropped();
    if (context.keepAttributes) {
      usage.addTo(kept.attributes, kept.parents);
      result.weight = "size";
    }
    if (context.table)
      context.table->join(
          kept.size(), [&](unsigned i) { return std::string_view(kept.labels[i]); }, false,
          kept.attributes, result.join);
    return assembleTree(kept, result);
  }

 private:
  static std::string baseName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
  }

  void addEntries(unsigned folder, std::vector<Entry>& entries) {
    std::size_t firstPending = pending.size();
    for (Entry& entry : entries) {
      unsigned child = tree.addNode(folder);
      dropped.push_back(false);
      usage.add(entry.disk);
      if (entry.hardLinked) usage.addHardLink(entry.device, entry.inode);
      tree.labels[child] = std::move(entry.name);
      if (entry.isFolder) pending.push_back(child);
    }
    // Visit the first entry's folder first, so the walk goes in name order.
    std::reverse(pending.begin() + static_cast<long>(firstPending), pending.end());
  }

  // Opens folder (a child of the folder at the end of the path) and lists
  // it; false with errno set when it cannot be opened or read.
  bool enter(unsigned folder, std::vector<Entry>& entries) {
    int fd = openat(path.back().fd, tree.labels[folder].c_str(),
                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info;
    if (fd < 0) return false;
    if (fstat(fd, &info) != 0 || !list(fd, folder, entries)) {
      int saved = errno;
      close(fd);
      errno = saved;
      return false;
    }
    path.push_back({folder, fd, info.st_dev, info.st_ino});
    // Keep the root and the deepest folders open; close the one above them.
    if (path.size() - firstOpen + 1 > MAX_OPEN_FOLDERS) {
      close(path[firstOpen].fd);
      path[firstOpen].fd = -1;
      ++firstOpen;
    }
    return true;
  }

  // Leaves the folders below ancestor, reopening the ancestors on the way
  // whose descriptors were closed.
  void climbTo(unsigned ancestor) {
    while (path.back().node != ancestor) {
      std::size_t last = path.size() - 1;
      if (last - 1 >= 1 && last - 1 < firstOpen) {
        reopenParentOf(last);
        firstOpen = last - 1;
      }
      close(path[last].fd);
      path.pop_back();
    }
  }

  // Opens path[k - 1] as ".." of path[k], checked to be the same folder
  // (it may have been moved meanwhile); else by its name from the nearest
  // open ancestor. Left closed (-1) when neither works: its remaining
  // entries are then reported as skipped.
  void reopenParentOf(std::size_t k) {
    OpenFolder& parent = path[k - 1];
    int fd = openat(path[k].fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && sameFolder(fd, parent)) {
      parent.fd = fd;
      return;
    }
    if (fd >= 0) close(fd);
    std::size_t from = k - 1;
    while (path[from].fd < 0) --from;  // path[0], the root, is always open
    int at = path[from].fd;
    for (std::size_t i = from + 1; i < k && at >= 0; ++i) {
      int next = openat(at, tree.labels[path[i].node].c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (at != path[from].fd) close(at);
      at = next;
    }
    if (at >= 0 && !sameFolder(at, parent)) {
      close(at);
      at = -1;
    }
    parent.fd = at;
  }

  static bool sameFolder(int fd, const OpenFolder& folder) {
    struct stat info;
    return fstat(fd, &info) == 0 && info.st_dev == folder.device && info.st_ino == folder.inode;
  }

  // The entries of folder, open at fd, sorted by name; false when it
  // cannot be read. Entries whose metadata cannot be read are skipped.
  bool list(int fd, unsigned folder, std::vector<Entry>& entries) {
    entries.clear();
    int listing = fd >= 0 ? dup(fd) : -1;
    if (listing < 0) return false;
    DIR* dir = fdopendir(listing);
    if (!dir) {
      int saved = errno;
      close(listing);
      errno = saved;
      return false;
    }
    errno = 0;
    while (dirent* item = readdir(dir)) {
      if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
      struct stat info;
      if (fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        skip(folder, item->d_name, std::strerror(errno));
        errno = 0;
        continue;
      }
      entries.push_back(entryOf(item->d_name, info));
    }
    int readError = errno;
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    errno = readError;
    return readError == 0;
  }

  // Counts an entry left out; the first few keep their path and reason.
  // name is the entry inside folder, or empty for folder itself.
  void skip(unsigned folder, const std::string& name, const std::string& reason) {
    ++result.skippedEntries;
    if (result.skipped.size() >= ImportResult::SKIPPED_KEPT) return;
    std::vector<unsigned> chain;
    for (unsigned at = folder; at != 0 && at != node::INVALID_ID; at = tree.parents[at])
      chain.push_back(at);
    std::string where = rootPath;
    while (!where.empty() && where.back() == '/') where.pop_back();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) where += "/" + tree.labels[*it];
    if (!name.empty()) where += "/" + name;
    result.skipped.push_back({where, reason});
  }

  // The tree without the folders that could not be opened; children still
  // come after their parent.
  TreeAssembly withoutDropped() {
    TreeAssembly kept;
    std::vector<unsigned> newIndex(tree.size(), node::INVALID_ID);
    for (unsigned i = 0; i < tree.size(); ++i) {
      if (dropped[i]) continue;
      unsigned parent = tree.parents[i];
      newIndex[i] = kept.addNode(parent == node::INVALID_ID ? parent : newIndex[parent]);
      kept.labels.back() = std::move(tree.labels[i]);
    }
    usage.renumber(newIndex, kept.size());
    return kept;
  }

  void tell() {
    if (progress && progress->progress(tree.size(), tree.size() + 1) != ProgressState::CONTINUE)
      fail(rootPath, "import cancelled");
  }

  [[noreturn]] static void fail(const std::string& entry, const std::string& reason) {
    throw ImportFailure(entry + ": " + reason);
  }

  std::string rootPath;
  PluginProgress* progress;
  ImportResult& result;
  const ImportContext& context;
  TreeAssembly tree;
  DiskUsage usage;
  std::vector<bool> dropped;
  std::vector<unsigned> pending;  // folders still to read, the next on top
  std::vector<OpenFolder> path;   // the root down to the folder read last
  std::size_t firstOpen = 1;      // path[1, firstOpen) have their descriptors closed
};

}  // namespace

ImportResult importFolderWith(const std::string& path, PluginProgress* progress,
                              const ImportContext& context) {
  // The walk's skipped entries stay in the result when it fails later (a cancel).
  return runImport(TreeFormat::FOLDER, path, 0, [&](ImportResult& result) {
    return FolderWalker(path, progress, result, context).walk();
  });
}

ImportResult importFolder(const std::string& path, PluginProgress* progress) {
  return importFolderWith(path, progress, ImportContext());
}

}  // namespace vornis
