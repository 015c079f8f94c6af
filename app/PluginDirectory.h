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

  /// Where the verdicts of the plugin check are kept between starts:
  /// $XDG_CACHE_HOME/vornis/plugin-checks.json, else
  /// ~/.cache/vornis/plugin-checks.json; "" (no cache) without either.
  static std::string checkCacheFile();

  /// Loads every plugin library of directory. Each library is first tried
  /// in a child process, the checker vornis-plugin-check beside the viewer
  /// in applicationDir, for at most a few seconds (the environment variable
  /// VORNIS_PLUGIN_CHECK_SECONDS sets another limit, for slow machines and
  /// tests); without the checker they are loaded unchecked, with a warning.
  /// Each library that fails is reported on err as
  /// "vornis: plugin FILE: REASON"; the others are still loaded. A folder
  /// that adds no interactor is reported too, and so is a problem with the
  /// check's cache (one line naming it: "vornis: the plugin check cache
  /// FILE ..."). Returns the number of libraries loaded.
  static unsigned load(const std::string& directory, const std::string& applicationDir,
                       std::ostream& err);
  /// The same, with the checker beside the running application.
  static unsigned load(const std::string& directory, std::ostream& err);
};

}  // namespace vornis
