#pragma once
#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <vornis/internal/PluginCheck.h>

namespace vornis {

class PluginCheckCache;

/// Loads plugin libraries. Every shared library of a directory is opened
/// with all its symbols resolved at load time (its static initialisation
/// registers its factories); one that fails, or that registers nothing, is
/// reported and the others are still loaded. Libraries stay loaded.
///
/// Only regular files (or symbolic links to them) are opened. A library
/// built for another processor or word size, a truncated one, one that is
/// already loaded under another name, and one whose plugin names are all
/// taken already (by the host or an earlier library: the first one wins)
/// are refused with the reason. With checkFirst, each library is also tried
/// in a child process before it is loaded into this one, so that a library
/// that crashes, aborts, exits, throws or hangs while loading is only reported.
class PluginLoader {
 public:
  struct Failure {
    std::string file;    ///< the library's file name
    std::string reason;  ///< the dynamic loader's message, or why it was refused
  };

  PluginLoader();
  ~PluginLoader();
  PluginLoader(const PluginLoader&) = delete;
  PluginLoader& operator=(const PluginLoader&) = delete;

  /// Tries each library first with the checker executable (see
  /// PluginCheck), waiting at most timeLimitSeconds for it. Verdicts are
  /// kept in cacheFile between runs (empty: not kept), each for the bytes
  /// of the library it was made for: the cache holds a library's SHA-256
  /// (size and modification time are only a pre-check), so a library
  /// rewritten in place with its size and times restored is checked again.
  /// A cached start reads each library once to compare the digest.
  void checkFirst(const std::string& checker, double timeLimitSeconds,
                  const std::string& cacheFile);

  /// Loads every "*.so" entry of directory, in name order. A missing or
  /// unreadable directory is one failure naming it.
  void loadPluginsFromDir(const std::string& directory);
  /// Loads one library; false (and a failure recorded) when it does not load
  /// or registers no plugin. Loading a path loaded already is a success.
  bool loadPluginLibrary(const std::string& path);

  const std::vector<std::string>& loaded() const { return loadedFiles; }
  const std::vector<Failure>& failures() const { return failed; }
  /// One line per problem with the check's cache file (a FIFO in its place,
  /// a corrupt or oversize one replaced, one that cannot be written), each
  /// naming the file. The cache only saves time: none of these is a failure.
  const std::vector<std::string>& notices() const;

 private:
  struct Library {
    std::string path;
    dev_t device;
    ino_t inode;
    void* handle;
  };
  void checkAhead(const std::vector<std::string>& paths);
  bool refuse(const std::string& path, const std::string& reason);
  bool passesCheck(const std::string& path);
  /// The library loaded already that is the same file, or the same handle.
  const Library* alreadyLoaded(dev_t device, ino_t inode, void* handle) const;
  /// Who registered name: a library this loader loaded, else the host.
  std::string ownerOf(const std::string& name) const;
  bool keepRegistrations(const std::string& path, std::size_t firstRegistration);

  std::vector<std::string> loadedFiles;
  std::vector<Library> libraries;
  std::map<std::string, std::string> owners;
  std::vector<Failure> failed;
  std::string checker;
  double timeLimitSeconds = 5;
  std::unique_ptr<PluginCheckCache> cache;
  static constexpr unsigned PARALLEL_CHECKS = 4;
  /// Verdicts of checkAhead, cached or fresh, time-outs included (the cache
  /// keeps no time-out), so that each library is read for its key once.
  std::map<std::string, PluginCheck::Verdict> checkedNow;
};

}  // namespace vornis
