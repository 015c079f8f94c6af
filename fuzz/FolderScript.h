#pragma once
// Turns fuzz input bytes into a small directory tree, so that the folder
// importer can be fuzzed like the text importers. Shared by the fuzz target
// and the corpus replay test.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vornis {

class FolderScript {
 public:
  static constexpr std::size_t MAX_STEPS = 48;
  static constexpr std::size_t MAX_DEPTH = 12;

  /// Builds the tree under a new temporary folder. Each pair of bytes is
  /// one step: the first picks the action, the second its argument.
  FolderScript(const std::uint8_t* data, std::size_t size) {
    char pattern[] = "/tmp/vornis-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return;
    root = pattern;
    created.push_back(root);
    std::vector<std::string> open{root};
    for (std::size_t i = 0; i + 1 < size && i / 2 < MAX_STEPS; i += 2)
      step(data[i], data[i + 1], open);
  }

  ~FolderScript() {
    // Created paths come after their folder: remove them last to first.
    // chmod only real folders: chmod follows links, which may point anywhere.
    for (std::size_t i = created.size(); i-- > 0;) {
      struct stat info;
      if (lstat(created[i].c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode)) {
        chmod(created[i].c_str(), 0700);
        rmdir(created[i].c_str());
      } else {
        unlink(created[i].c_str());
      }
    }
  }

  FolderScript(const FolderScript&) = delete;
  FolderScript& operator=(const FolderScript&) = delete;

  const std::string& path() const { return root; }

 private:
  void step(std::uint8_t action, std::uint8_t argument, std::vector<std::string>& open) {
    const std::string& here = open.back();
    std::string name = std::string(1, "fdlxpq"[action % 6]) + std::to_string(argument % 8);
    std::string path = here + "/" + name;
    switch (action % 6) {
      case 0: {  // a file of argument bytes
        int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0) return;
        std::string content(argument, 'x');
        if (write(fd, content.data(), content.size()) < 0) {
        }
        close(fd);
        break;
      }
      case 1:  // a folder, entered
        if (mkdir(path.c_str(), 0755) != 0) return;
        if (open.size() < MAX_DEPTH) open.push_back(path);
        break;
      case 2: {  // a symbolic link: up, to itself, dangling or to a sibling
        static const char* targets[] = {"..", ".", "/nonexistent", "f0", "../..", "l0"};
        if (symlink(targets[argument % 6], path.c_str()) != 0) return;
        break;
      }
      case 3:  // a folder nobody but root may read
        if (mkdir(path.c_str(), 0755) != 0) return;
        chmod(path.c_str(), 0);
        break;
      case 4:  // a named pipe
        if (mkfifo(path.c_str(), 0644) != 0) return;
        break;
      case 5:  // leave the current folder
        if (open.size() > 1) open.pop_back();
        return;
    }
    created.push_back(path);
  }

  std::string root;
  std::vector<std::string> created;
};

}  // namespace vornis
