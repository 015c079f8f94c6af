#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace vornis {

/// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/vornis-import-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "";
  }
  ~TempFolder() {
    if (!folder.empty()) removeTree(folder);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return folder; }

  /// Removes path and everything below it, links removed and never
  /// followed, at any depth: folders are entered relative to their parent's
  /// descriptor and left through "..", so no full path is ever formed.
  static void removeTree(const std::string& path) {
    chmod(path.c_str(), 0700);
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      unlink(path.c_str());
      return;
    }
    std::vector<std::string> names;  // the folders entered below path
    for (;;) {
      std::string sub = emptyAllButOneFolder(fd);
      if (!sub.empty()) {
        int next = openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next >= 0) {
          close(fd);
          fd = next;
          names.push_back(sub);
          continue;
        }
        unlinkat(fd, sub.c_str(), AT_REMOVEDIR);  // cannot enter: try to remove as is
      }
      if (names.empty()) break;
      int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(fd);
      if (parent < 0) return;
      fd = parent;
      unlinkat(fd, names.back().c_str(), AT_REMOVEDIR);
      names.pop_back();
    }
    close(fd);
    rmdir(path.c_str());
  }

 private:
  // Removes the files and links of the folder at fd; returns the name of
  // one sub-folder left (made accessible), or "" when none is.
  static std::string emptyAllButOneFolder(int fd) {
    int listing = dup(fd);
    DIR* dir = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!dir) return "";
    std::string folderLeft;
    while (dirent* item = readdir(dir)) {
      if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
      struct stat info;
      if (fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!S_ISDIR(info.st_mode)) {
        unlinkat(fd, item->d_name, 0);
      } else if (folderLeft.empty()) {
        fchmodat(fd, item->d_name, 0700, 0);
        folderLeft = item->d_name;
      }
    }
    closedir(dir);
    return folderLeft;
  }

  std::string folder;
};

}  // namespace vornis
