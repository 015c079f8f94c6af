/*
 * Turns the command line into a ViewerOptions and writes the help text from the same data. One
 * table pairs each option's name and argument with a function that stores its value, so a row
 * added there is both parsed and listed. parse() looks each argument up in it, hands over the
 * value and, once all are read, checks the combinations that cannot work together. A failure
 * returns false with a message in error, and what was stored before it stays in the options.
 */
#include "ViewerOptions.h"

#include <cstdlib>
#include <iomanip>
#include <sstream>

#include <vornis/Version.h>
#include <vornis/internal/TreeFormat.h>

#include "ScriptRunner.h"

namespace vornis {
namespace {

// "WxH" with both sides in 1..16384 (larger views exceed every GL driver's limit).
bool parseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  // Neither side may be empty: "x600" and "800x" stop here.
  if (x == std::string::npos || x == 0 || x + 1 == text.size()) return false;
  char* end = nullptr;
  const long w = std::strtol(text.c_str(), &end, 10);
  // The number must end right at the x: "80a0x600" fails because reading stops at the a. Base 10
  // also keeps "0x10" from being read as a hexadecimal number; its width is 0, which the range
  // test refuses.
  if (end != text.c_str() + x) return false;
  const long h = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != '\0') return false;
  // A number too large for a long comes back as the largest long, so it fails here too. The sides
  // are stored only after this test, so a bad size leaves the earlier ones in place.
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool setSize(ViewerOptions& options, const std::string& size, std::string& error) {
  if (parseSize(size, options.width, options.height)) return true;
  error = "--size expects WxH with sides from 1 to 16384, not \"" + size + "\"";
  return false;
}

bool setFormat(ViewerOptions& options, const std::string& name, std::string& error) {
  // The lookup both tests the name and fills in the format, which parse() later compares with
  // UNKNOWN to tell whether one was chosen.
  if (treeFormatFromName(name, options.import.format)) return true;
  error = std::string("--format expects one of ") + treeFormatNames() + ", not \"" + name + "\"";
  return false;
}

bool setLayout(ViewerOptions& options, const std::string& name, std::string& error) {
  // Only the kind is set here; --align-tips has a field of its own, so the two may come in either
  // order.
  if (LayoutChoice::fromName(name, options.layout.kind)) return true;
  error = std::string("--layout expects one of ") + LayoutChoice::names() + ", not \"" + name +
          "\"";
  return false;
}

bool setAnimationScale(ViewerOptions& options, const std::string& factor, std::string& error) {
  char* end = nullptr;
  options.animationScale = std::strtod(factor.c_str(), &end);
  // For an empty text strtod leaves end on the terminating null, so *end alone would let it pass
  // as 0. The negated comparison also refuses "nan", for which >= is false.
  if (factor.empty() || *end != '\0' || !(options.animationScale >= 0) ||
      options.animationScale > 100) {
    error = "--animation-scale expects a factor from 0 to 100, not \"" + factor + "\"";
    return false;
  }
  return true;
}

// "off" or a whole number of children from 1 to 1000000.
bool setGroup(ViewerOptions& options, const std::string& value, std::string& error) {
  if (value == "off") {
    // This is the value of Viewer::GROUP_OFF. A typed 0 is refused below, so "off" is the one way
    // to it.
    options.group = 0;
    return true;
  }
  char* end = nullptr;
  const long keep = std::strtol(value.c_str(), &end, 10);
  // The upper bound also catches numbers that overflow a long, and keeps the cast to int below
  // exact.
  if (value.empty() || *end != '\0' || keep < 1 || keep > 1000000) {
    error =
        "--group expects a number of children from 1 to 1000000 or \"off\", not \"" + value + "\"";
    return false;
  }
  options.group = static_cast<int>(keep);
  return true;
}

// One row of a help table: the left column padded to a common width, the
// help wrapped at word boundaries to fit 80 columns.
void helpRow(std::ostream& out, const std::string& left, const std::string& help) {
  const size_t indent = 24, width = 80 - indent;
  out << "  " << std::left << std::setw(static_cast<int>(indent - 2)) << left;
  // A left part of 22 characters or more leaves no gap before the help, which then starts on the
  // next line: "--layout tidy|phylogram|weighted" has 32, while "--size WxH", with 10, is padded.
  if (left.size() >= indent - 2) out << '\n' << std::string(indent, ' ');
  std::istringstream words(help);
  size_t used = 0;
  for (std::string word; words >> word;) {
    // The 1 is the space before the word: with 50 used, a word of 5 makes 56 and fits, one of 6
    // makes 57 and wraps. At the start of a row nothing wraps, so a word longer than the width
    // gets no blank row before it.
    if (used > 0 && used + 1 + word.size() > width) {
      out << '\n' << std::string(indent, ' ');
      used = 0;
    }
    if (used > 0) out << ' ', ++used;
    out << word;
    used += word.size();
  }
  out << '\n';
}

std::string joined(const char* name, const char* argument) {
  return *argument ? std::string(name) + " " + argument : std::string(name);
}

}  // namespace

const std::vector<ViewerOptions::Option>& ViewerOptions::table() {
  using O = ViewerOptions;
  using S = const std::string&;
  // Built at the first call and kept until the program ends, so parse() may hold pointers into it.
  // An empty second field marks a flag, for which parse() takes no value. The lambdas cannot fail:
  // those with a text store it and return true through the comma operator, and a flag's assignment
  // is itself the true returned. Named functions stand where a value can be refused.
  static const std::vector<Option> options = {
      {"--plugins", "DIR", "load the plugins of DIR instead of the default directory",
       [](O& o, S v, std::string&) { return o.pluginDir = v, true; }},
      {"--interactor", "NAME",
       "activate this interactor (default: the compatible one of highest priority, else the "
       "pan-and-zoom navigator)",
       [](O& o, S v, std::string&) { return o.interactor = v, true; }},
      {"--list-plugins", "", "print name, group and release of every plugin and exit",
       [](O& o, S, std::string&) { return o.listPlugins = true; }},
      {"--headless", "", "render off screen (starts a private Xvfb without a usable display)",
       [](O& o, S, std::string&) { return o.headless = true; }},
      {"--size", "WxH", "size of the view in pixels (default 800x600)", &setSize},
      {"--group", "N|off",
       "show N children of a crowded node and the others as one \"K others\" node (default: as "
       "many as the view shows readably; off: all)",
       &setGroup},
      {"--script", "FILE", "run the commands of FILE (\"-\": standard input), then exit",
       [](O& o, S v, std::string&) { return o.script = v, true; }},
      {"--format", "NAME",
       "read the input as json, csv, tsv, newick, nexus, phyloxml, ncdu (an ncdu -o export) or "
       "paths (one path per line, optionally after a size), whatever its name says",
       &setFormat},
      {"--layout", "tidy|phylogram|weighted",
       "place the tree by levels (tidy, the default), as a phylogram: each node at its "
       "cumulative branch length from the root, with a scale bar, or weighted: an icicle whose "
       "bars are as wide as their subtrees' weight",
       &setLayout},
      {"--align-tips", "", "in a phylogram, draw every tip at the depth of the deepest one",
       [](O& o, S, std::string&) { return o.layout.alignTips = true; }},
      {"--attributes", "FILE",
       "join a CSV or TSV table onto the tree: its first column matched against the node ids "
       "(the labels where the input has none), its other columns added as attributes",
       [](O& o, S v, std::string&) { return o.import.attributesPath = v, true; }},
      {"--color-by", "ATTR",
       "colour the nodes by an attribute (a ramp for numbers, logarithmic over more than two "
       "decades; the 10 most frequent values for texts), with a legend",
       [](O& o, S v, std::string&) { return o.colorBy = v, true; }},
      {"--sort-by", "KEY",
       "order every node's children by name or an attribute (-KEY: descending; a size by its "
       "subtree total); default: the input order",
       [](O& o, S v, std::string&) { return o.sortBy = v, true; }},
      {"--weight", "ATTR",
       "the numeric attribute that says how big a node is, summed over subtrees and shown on the "
       "children's labels (default: a folder's size)",
       [](O& o, S v, std::string&) { return o.weight = v, true; }},
      {"--goto", "PATH",
       "open at the node of PATH (labels from the root joined by \"/\", or for a folder a path "
       "in it)",
       [](O& o, S v, std::string&) { return o.gotoPath = v, true; }},
      {"--at-root", "",
       "open at the root (a window otherwise reopens an input where its last session left off)",
       [](O& o, S, std::string&) { return o.atRoot = true; }},
      {"--watch", "",
       "read the input again when it changes on disk (a folder: the folders down to the centre "
       "and the centre's own), keeping your place",
       [](O& o, S, std::string&) { return o.watch = true; }},
      {"--animation-scale", "F",
       "factor on the duration of camera animations (default 1, 0 jumps to the end)",
       &setAnimationScale},
      {"--stats", "",
       "at the end, print the load, layout and first-frame times, frame and input latencies (ms) "
       "as JSON",
       [](O& o, S, std::string&) { return o.stats = true; }},
      {"--progress", "", "report the progress of long work on standard error (also off a terminal)",
       [](O& o, S, std::string&) { return o.progress = true; }},
      {"--version", "", "print the version and exit",
       [](O& o, S, std::string&) { return o.version = true; }},
      {"--help", "", "print this text and exit",
       [](O& o, S, std::string&) { return o.help = true; }},
  };
  return options;
}

bool ViewerOptions::parse(const std::vector<std::string>& arguments, ViewerOptions& options,
                          std::string& error) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    // The reference keeps the temporary string alive for this turn of the loop, so arg still names
    // the option after i has moved on to its value.
    const std::string& arg = arguments[i] == "-h" ? std::string("--help") : arguments[i];
    const Option* known = nullptr;
    for (const Option& option : table())
      if (arg == option.name) known = &option;
    if (known) {
      std::string value;
      if (*known->argument) {
        if (i + 1 >= arguments.size()) {
          error = arg + " needs a value (" + known->argument + ")";
          return false;
        }
        // The value is taken whatever it looks like, so "--sort-by -size" and "--script -" work.
        // Moving i on keeps it from being read again as an option or as the input.
        value = arguments[++i];
      }
      // A repeated option is applied again, so the last one wins.
      if (!known->apply(options, value, error)) return false;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" has size 1, so it does not end here but counts as the input.
      error = "unknown option " + arg;
      return false;
    } else if (options.input.empty()) {
      options.input = arg;
    } else {
      error = "only one FILE or FOLDER may be given (also got \"" + arg + "\")";
      return false;
    }
  }
  // Tested after the loop, since the input and the options may come in any order.
  if (options.input == "-" && options.script == "-") {
    error = "standard input cannot hold both the tree and the script (\"-\" twice)";
    return false;
  }
  const std::string& table = options.import.attributesPath;
  if (table == "-" && (options.input == "-" || options.script == "-")) {
    // The test before has ruled out that input and script are both "-", so the one named here is
    // the only one in conflict.
    error = "standard input cannot hold both the attribute table and the " +
            std::string(options.input == "-" ? "tree" : "script") + " (\"-\" twice)";
    return false;
  }
  // The built-in sample is read as it is.
  const bool reads = !options.help && !options.version && !options.listPlugins;
  // The options that print something and exit need no input, so they pass even beside --format or
  // --attributes. When both of these lack an input, the message names --attributes.
  if (reads && options.input.empty() &&
      (!table.empty() || options.import.format != TreeFormat::UNKNOWN)) {
    error = std::string(table.empty() ? "--format" : "--attributes") +
            " needs a FILE or FOLDER to read";
    return false;
  }
  return true;
}

std::string ViewerOptions::usage() {
  std::ostringstream out;
  out << "Usage: vornis [options] [FILE|FOLDER|-]\n"
         "Shows a tree in the hierarchy view \"Coravel\" with an interactor plugin.\n"
         "With no FILE or FOLDER, the built-in sample (a taxonomy of animals) is shown;\n"
         "\"-\" reads the tree from standard input.\n"
         "\n"
         "Options:\n";
  for (const Option& option : table())
    helpRow(out, joined(option.name, option.argument), option.help);
  out << "\nScript commands (one per line, '#' starts a comment, y grows downwards):\n";
  // These rows come from the list ScriptRunner gives, so a command added there shows up here
  // without a change to this text.
  for (const ScriptRunner::Command& command : ScriptRunner::commands())
    helpRow(out, joined(command.name, command.arguments), command.help);
  out << "\nExit status: 0 on success; 1 when no display can be had; 2 for bad arguments,\n"
         "an unreadable or bad input, a cancelled load or a script error.\n";
  return out.str();
}

std::string ViewerOptions::versionText() {
  return std::string("vornis ") + VORNIS_VERSION + "\n";
}

}  // namespace vornis
