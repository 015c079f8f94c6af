#pragma once
#include <string>
#include <vector>

namespace vornis {

/// Loads plugin libraries. Every shared library of a directory is opened
/// with all its symbols resolved at load time (its static initialisation
/// registers its factories); one that fails, or that registers nothing, is
/// reported and the others are still loaded. Libraries stay loaded.
class PluginLoader {
 public:
  struct Failure {
    std::string file;    ///< the library's file name
    std::string reason;  ///< the dynamic loader's message, or why it was refused
  };

  /// Loads every "*.so" file of directory, in name order. A missing or
  /// unreadable directory is one failure naming it.
  void loadPluginsFromDir(const std::string& directory);
  /// Loads one library; false (and a failure recorded) when it does not load
  /// or registers no plugin.
  bool loadPluginLibrary(const std::string& path);

  const std::vector<std::string>& loaded() const { return loadedFiles; }
  const std::vector<Failure>& failures() const { return failed; }

 private:
  std::vector<std::string> loadedFiles;
  std::vector<Failure> failed;
};

}  // namespace vornis
