#pragma once
#include <vornis/LayoutChoice.h>
#include <vornis/internal/ImportOptions.h>
#include <string>
#include <vector>

namespace vornis {

/// The command line of the viewer: `vornis [options] [FILE|FOLDER]`.
struct ViewerOptions {
  std::string input;       ///< file or folder to open; empty for the built-in sample
  std::string pluginDir;   ///< --plugins DIR; empty for the default directory
  std::string interactor;  ///< --interactor NAME; empty for the best compatible one
  std::string script;      ///< --script FILE ("-": standard input)
  std::string colorBy;     ///< --color-by ATTR; empty for the view's own colours
  std::string sortBy;      ///< --sort-by KEY; empty for the input order
  std::string weight;      ///< --weight ATTR; empty for the import's own (a folder's size)
  /// --format NAME (the input's format, else detected) and --attributes FILE
  /// (a table joined onto the tree): how the input is imported.
  ImportOptions import;
  /// --layout tidy|phylogram|weighted and --align-tips: how the view places the tree.
  LayoutChoice layout;
  std::string gotoPath;  ///< --goto PATH: the node to open at; empty for the remembered place
  bool atRoot = false;   ///< --at-root: open at the root, not where the last session left off
  bool watch = false;    ///< --watch: read the input again when it changes on disk
  bool listPlugins = false;
  bool headless = false;
  bool stats = false;
  bool progress = false;  ///< --progress: report progress on standard error even off a terminal
  bool help = false;
  bool version = false;
  /// --animation-scale: factor on the duration of camera animations (0 jumps).
  double animationScale = 1.0;
  /// --group N|off: children kept before the others of a crowded node are
  /// grouped (-1: what the view can show, 0: off).
  int group = -1;
  int width = 800;  ///< --size WxH
  int height = 600;

  /// One option of the command line: how usage() and the README show it,
  /// and what it sets. value is the option's argument (empty when it takes none).
  struct Option {
    const char* name;
    const char* argument;  ///< "" for a flag
    const char* help;
    bool (*apply)(ViewerOptions& options, const std::string& value, std::string& error);
  };
  /// Every option, in the order the help lists them.
  static const std::vector<Option>& table();

  /// Reads the arguments (without the program name). False with a message
  /// naming the offending argument when they are not understood.
  static bool parse(const std::vector<std::string>& arguments, ViewerOptions& options,
                    std::string& error);
  /// The text printed by --help: both tables (options and script commands)
  /// and the exit statuses.
  static std::string usage();
  /// The text printed by --version.
  static std::string versionText();
};

}  // namespace vornis
