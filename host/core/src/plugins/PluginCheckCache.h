#pragma once
#include <vornis/internal/PluginCheck.h>
#include <map>
#include <string>

namespace vornis {

/// The verdicts of the plugin check, kept in a file between starts so that a
/// start only tries the libraries that are new or changed. A verdict holds
/// while the library's identity (path, size, modification time, inode) and
/// that of the checker are the same. The file is a cache: a missing,
/// unreadable or corrupt one is an empty cache, an unwritable one is not
/// written; neither is an error.
class PluginCheckCache {
 public:
  /// Reads file (empty: no cache at all); checker is the checker executable,
  /// whose identity every verdict also depends on.
  PluginCheckCache(std::string file, const std::string& checker);

  /// The recorded verdict of library, if its identity is unchanged.
  bool find(const std::string& library, PluginCheck::Verdict& verdict) const;
  /// Records a lasting verdict (a time-out is not recorded: load may cause it).
  void store(const std::string& library, const PluginCheck::Verdict& verdict);
  /// Writes the cache back if it changed, without the entries of libraries
  /// that are gone; replaces the file atomically.
  void save() const;

 private:
  struct Entry {
    std::string identity;
    PluginCheck::Verdict verdict;
  };
  std::string file;
  std::string checkerIdentity;
  std::map<std::string, Entry> entries;
  bool changed = false;
};

}  // namespace vornis
