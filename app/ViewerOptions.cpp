#include "ViewerOptions.h"

#include <cstdlib>

namespace vornis {
namespace {

// "WxH" with both sides in 1..16384 (larger views exceed every GL driver's limit).
bool parseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + x) return false;
  const long h = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0') return false;
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

}  // namespace

bool ViewerOptions::parse(const std::vector<std::string>& arguments, ViewerOptions& options,
                          std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= arguments.size()) {
        error = arg + " needs a value";
        return false;
      }
      into = arguments[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--list-plugins") {
      options.listPlugins = true;
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--stats") {
      options.stats = true;
    } else if (arg == "--plugins") {
      if (!value(options.pluginDir)) return false;
    } else if (arg == "--interactor") {
      if (!value(options.interactor)) return false;
    } else if (arg == "--script") {
      if (!value(options.script)) return false;
    } else if (arg == "--animation-scale") {
      std::string factor;
      if (!value(factor)) return false;
      char* end = nullptr;
      options.animationScale = std::strtod(factor.c_str(), &end);
      if (factor.empty() || *end != '\0' || !(options.animationScale >= 0) ||
          options.animationScale > 100) {
        error = "--animation-scale expects a factor from 0 to 100, not \"" + factor + "\"";
        return false;
      }
    } else if (arg == "--size") {
      std::string size;
      if (!value(size)) return false;
      if (!parseSize(size, options.width, options.height)) {
        error = "--size expects WxH with sides from 1 to 16384, not \"" + size + "\"";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      error = "unknown option " + arg;
      return false;
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      error = "only one FILE or FOLDER may be given (also got \"" + arg + "\")";
      return false;
    }
  }
  return true;
}

std::string ViewerOptions::usage() {
  return "Usage: vornis [options] [FILE|FOLDER]\n"
         "Shows a tree in the hierarchy view \"Coravel\" with an interactor plugin.\n"
         "With no FILE or FOLDER, the built-in sample (a taxonomy of animals) is shown.\n"
         "\n"
         "Options:\n"
         "  --plugins DIR       load the plugins of DIR instead of the default directory\n"
         "  --interactor NAME   activate this interactor (default: the compatible one of\n"
         "                      highest priority, else the pan-and-zoom navigator)\n"
         "  --list-plugins      print name, group and release of every plugin and exit\n"
         "  --headless          render off screen (starts a private Xvfb without DISPLAY)\n"
         "  --size WxH          size of the view in pixels (default 800x600)\n"
         "  --script FILE       run the commands of FILE, then exit\n"
         "  --animation-scale F factor on the duration of camera animations (default 1,\n"
         "                      0 jumps to the end)\n"
         "  --stats             print the load, layout and first-frame times (ms) as JSON\n"
         "  --help              print this text\n"
         "\n"
         "Script commands (one per line, '#' starts a comment, y grows downwards):\n"
         "  move X Y | press X Y [left|right|middle] [ctrl] [shift] [alt] |\n"
         "  release X Y [...] | wheel X Y DELTA | hover LABEL | click LABEL | climb |\n"
         "  resize W H | wait MS | snapshot FILE.png | state\n"
         "\n"
         "Exit status: 0 on success, 2 for bad arguments, a bad input file or a script error.\n";
}

}  // namespace vornis
