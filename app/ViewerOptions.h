#pragma once
#include <string>
#include <vector>

namespace vornis {

/// The command line of the viewer: `vornis [options] [FILE|FOLDER]`.
struct ViewerOptions {
  std::string input;       ///< file or folder to open; empty for the built-in sample
  std::string pluginDir;   ///< --plugins DIR; empty for the default directory
  std::string interactor;  ///< --interactor NAME; empty for the best compatible one
  std::string script;      ///< --script FILE
  bool listPlugins = false;
  bool headless = false;
  bool stats = false;
  bool help = false;
  /// --animation-scale: factor on the duration of camera animations (0 jumps).
  double animationScale = 1.0;
  int width = 800;  ///< --size WxH
  int height = 600;

  /// Reads the arguments (without the program name). False with a message
  /// naming the offending argument when they are not understood.
  static bool parse(const std::vector<std::string>& arguments, ViewerOptions& options,
                    std::string& error);
  /// The text printed by --help.
  static std::string usage();
};

}  // namespace vornis
