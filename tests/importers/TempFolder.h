#pragma once
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

namespace vornis {

/// A fresh folder under /tmp, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/vornis-import-XXXXXX";
    folder = mkdtemp(pattern) ? pattern : "";
  }
  ~TempFolder() {
    // Depth first and physical: links are removed, never followed.
    nftw(
        folder.c_str(),
        [](const char* path, const struct stat* info, int type, FTW*) {
          if (type == FTW_DP) chmod(path, 0700);
          return remove(path);
        },
        16, FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return folder; }

 private:
  std::string folder;
};

}  // namespace vornis
