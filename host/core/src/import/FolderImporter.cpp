// A folder as a tree: one node per entry, label = entry name, with du's
// figures per node (see DiskUsage). Symbolic links are leaves, never
// followed. The folders are read on several threads (FolderScan), each
// opened relative to its parent's descriptor, never by its full path, so
// depth is not bounded by PATH_MAX; the tree is then put together on one
// thread with an explicit stack, in a fixed order.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/PluginProgress.h>
#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "../parallel/WorkerThreads.h"
#include "AttributeTable.h"
#include "DiskUsage.h"
#include "FolderScan.h"
#include "ImportRun.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

// Puts the tree together from a scan, in the order one thread walking the
// folders in name order would have met the entries: a folder's entries
// together when it is read, its sub-folders then read first to last, each
// before the next (a stack). So the tree, its node order and the entries
// reported as left out are the same on every run, whichever thread read
// which folder.
class FolderWalker {
 public:
  FolderWalker(const std::string& rootPath, PluginProgress* progress, ImportResult& result,
               const ImportContext& context)
      : rootPath(rootPath), progress(progress), result(result), context(context) {
    if (progress) progress->setComment("Importing " + rootPath);
  }

  Graph* walk() {
    // The folder asked for may itself be a link; links inside it are not followed.
    struct stat info;
    if (stat(rootPath.c_str(), &info) != 0) fail(rootPath, std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) fail(rootPath, "not a folder");
    int fd = open(rootPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &info) != 0) {
      int saved = errno;
      if (fd >= 0) close(fd);
      fail(rootPath, std::strerror(saved));
    }
    FolderScan scan(fd, info.st_dev, info.st_ino,
                    context.plan.threads > 0 ? context.plan.threads : WorkerThreads::available());
    if (!scan.run(progress)) fail(rootPath, "import cancelled");
    unsigned root = tree.addNode(node::INVALID_ID);
    tree.labels[root] = baseName(rootPath);
    dropped.push_back(false);
    usage.add(diskEntryOf(info));
    FolderScan::Folder& top = scan.root();
    reportUnread(root, top);
    if (top.error != 0) fail(rootPath, std::strerror(top.error));
    addEntries(root, top);
    while (!pending.empty()) {
      auto [folder, read] = pending.back();
      pending.pop_back();
      reportUnread(folder, *read);
      if (read->error != 0) {
        dropped[folder] = true;  // it has no children yet: drop the node alone
        skip(folder, "", std::strerror(read->error));
        continue;
      }
      addEntries(folder, *read);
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

  void reportUnread(unsigned folder, const FolderScan::Folder& read) {
    for (const FolderScan::Unread& entry : read.unread)
      skip(folder, entry.name, std::strerror(entry.error));
  }

  void addEntries(unsigned folder, FolderScan::Folder& read) {
    std::size_t firstPending = pending.size();
    std::size_t sub = 0;
    for (FolderScan::Entry& entry : read.entries) {
      unsigned child = tree.addNode(folder);
      dropped.push_back(false);
      usage.add(entry.disk);
      if (entry.hardLinked) usage.addHardLink(entry.device, entry.inode);
      tree.labels[child] = std::move(entry.name);
      if (entry.isFolder) pending.emplace_back(child, read.subfolders[sub++]);
    }
    std::vector<FolderScan::Entry>().swap(read.entries);
    // Visit the first entry's folder first, so the walk goes in name order.
    std::reverse(pending.begin() + static_cast<long>(firstPending), pending.end());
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
  // Folders still to put in, the next on top: their node and what was read.
  std::vector<std::pair<unsigned, FolderScan::Folder*>> pending;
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
