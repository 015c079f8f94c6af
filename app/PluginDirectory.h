#pragma once
#include <ostream>
#include <string>

namespace vornis {

/// Where the viewer finds its plugins, and their loading.
class PluginDirectory {
 public:
  /// The build tree's plugin directory when the viewer runs from the build
  /// tree (applicationDir is the build's bin/), else the installed one:
  /// next to the executable's prefix when it exists there (a moved install),
  /// else under the configured install prefix.
  static std::string defaultDirectory(const std::string& applicationDir);

  /// Loads every plugin library of directory. Each library that fails is
  /// reported on err as "vornis: plugin FILE: REASON"; the others are still
  /// loaded. Returns the number of libraries loaded.
  static unsigned load(const std::string& directory, std::ostream& err);
};

}  // namespace vornis
