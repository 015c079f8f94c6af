// A folder as a tree: one node per entry, label = entry name, "size" =
// bytes (a folder: the sum of everything below it). Symbolic links are
// leaves, never followed. The walk keeps pending folders on an explicit
// stack and holds only one directory open at a time.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/PluginProgress.h>
#include <vornis/TreeImporter.h>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "ImportRun.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

struct Entry {
  std::string name;
  bool isFolder;
  double size;
};

class FolderWalker {
 public:
  FolderWalker(const std::string& rootPath, PluginProgress* progress)
      : rootPath(rootPath), progress(progress) {
    tree.valueName = "size";
    if (progress) progress->setComment("Importing " + rootPath);
  }

  Graph* walk(unsigned& skipped) {
    // The folder asked for may itself be a link; links inside it are not followed.
    struct stat info;
    if (stat(rootPath.c_str(), &info) != 0) fail(rootPath, std::strerror(errno));
    if (!S_ISDIR(info.st_mode)) fail(rootPath, "not a folder");
    unsigned root = tree.addNode(TreeAssembly::NO_PARENT);
    tree.labels[root] = baseName(rootPath);
    std::vector<std::pair<unsigned, std::string>> pending{{root, rootPath}};
    std::vector<bool> dropped{false};
    std::vector<Entry> entries;
    while (!pending.empty()) {
      auto [folder, path] = std::move(pending.back());
      pending.pop_back();
      if (!list(path, folder == root, entries)) {
        if (folder == root) fail(path, std::strerror(errno));
        dropped[folder] = true;  // it has no children yet: drop the node alone
        ++skippedCount;
        continue;
      }
      for (Entry& entry : entries) {
        unsigned child = tree.addNode(folder);
        dropped.push_back(false);
        tree.values[child] = entry.size;
        if (entry.isFolder) pending.emplace_back(child, path + "/" + entry.name);
        tree.labels[child] = std::move(entry.name);
      }
      // Visit the first entry's folder first, so the walk goes in name order.
      std::reverse(pending.end() - static_cast<long>(countFolders(entries)), pending.end());
      tell();
    }
    skipped = skippedCount;
    return assembleTree(withoutDropped(dropped));
  }

 private:
  static std::size_t countFolders(const std::vector<Entry>& entries) {
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.isFolder; }));
  }

  static std::string baseName(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos || trimmed.size() == 1 ? trimmed : trimmed.substr(slash + 1);
  }

  // The entries of one folder, sorted by name; false when it cannot be
  // opened. Entries whose metadata cannot be read are counted and skipped.
  bool list(const std::string& path, bool isRoot, std::vector<Entry>& entries) {
    entries.clear();
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (!dir) {
      close(fd);
      return false;
    }
    while (dirent* item = readdir(dir)) {
      if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
      struct stat info;
      if (fstatat(dirfd(dir), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
        ++skippedCount;
        continue;
      }
      bool isFolder = S_ISDIR(info.st_mode);
      entries.push_back({item->d_name, isFolder, isFolder ? 0.0 : double(info.st_size)});
    }
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return true;
  }

  // The tree without the folders that could not be opened, with each
  // folder's size the sum of its contents. Children come after their
  // parent, so one backward pass adds sizes up.
  TreeAssembly withoutDropped(const std::vector<bool>& dropped) {
    TreeAssembly kept;
    kept.valueName = tree.valueName;
    std::vector<unsigned> newIndex(tree.size(), TreeAssembly::NO_PARENT);
    for (unsigned i = 0; i < tree.size(); ++i) {
      if (dropped[i]) continue;
      unsigned parent = tree.parents[i];
      newIndex[i] = kept.addNode(parent == TreeAssembly::NO_PARENT ? parent : newIndex[parent]);
      kept.labels.back() = std::move(tree.labels[i]);
      kept.values.back() = tree.values[i];
    }
    for (unsigned i = kept.size(); i-- > 1;) kept.values[kept.parents[i]] += kept.values[i];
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
  TreeAssembly tree;
  unsigned skippedCount = 0;
};

}  // namespace

ImportResult importFolder(const std::string& path, PluginProgress* progress) {
  unsigned skipped = 0;
  ImportResult result =
      runImport(TreeFormat::FOLDER, [&] { return FolderWalker(path, progress).walk(skipped); });
  result.skippedEntries = skipped;
  return result;
}

}  // namespace vornis
