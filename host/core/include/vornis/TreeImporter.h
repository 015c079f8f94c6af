#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class Graph;
class PluginProgress;

/// The file formats a tree can be imported from.
enum class TreeFormat {
  UNKNOWN,
  JSON_NESTED,  ///< {"name": ..., "children": [...]}, nested to any depth
  JSON_TABLE,   ///< [{"id": ..., "parent": ..., "name": ...}, ...]
  CSV,          ///< a header row naming the id, parent and label columns
  TSV,          ///< the same, separated by tabs
  NEWICK,       ///< ((a:1,b:2)c:0.5,d)e;
  FOLDER        ///< a directory walked without following symbolic links
};

/// A short lower-case name of the format ("json-nested", "csv", ...).
const char* treeFormatName(TreeFormat format);

/// The outcome of an import. On success graph is a new root graph that the
/// caller owns, with one node per tree node, an edge from each parent to
/// each child (children in file order), and the node labels in the
/// StringProperty "viewLabel". On failure graph is null (nothing half-built
/// is left) and error reads "file:line:column: what was expected" for text
/// formats or "folder/entry: reason" for folders; duplicate ids, unknown
/// parents, cycles and several roots name the ids involved.
///
/// Extra properties: "branchLength" (DoubleProperty, Newick: the length of
/// the branch above each node, 0 where none is given) and "size"
/// (DoubleProperty, folders: a file's size in bytes; a folder's size is the
/// sum of the sizes of everything below it).
/// An entry of a folder that could not be read, and why ("Permission
/// denied", ...).
struct SkippedEntry {
  std::string path;
  std::string reason;
};

/// The type of an attribute an importer keeps: its node property is a
/// DoubleProperty, a StringProperty or a BooleanProperty.
enum class AttributeType { NUMBER, STRING, BOOLEAN };

/// An attribute of the imported nodes, kept as the node property of that
/// name. cumulative: a node's value already includes everything below it
/// (a folder's "size", "diskUsage", "files"), so its subtree total is the
/// value itself.
struct TreeAttribute {
  std::string name;
  AttributeType type;
  bool cumulative;
};

struct ImportResult {
  /// How many skipped entries are kept with their path and reason.
  static constexpr std::size_t SKIPPED_KEPT = 10;

  Graph* graph = nullptr;
  std::string error;
  TreeFormat format = TreeFormat::UNKNOWN;
  /// Folders: entries that could not be read (no permission, vanished)
  /// and were left out of the tree.
  unsigned skippedEntries = 0;
  /// The first SKIPPED_KEPT of them, in walk order.
  std::vector<SkippedEntry> skipped;
  /// The attributes kept as node properties, in source order.
  std::vector<TreeAttribute> attributes;
  /// The attribute that says how big a node is ("size" for folders); empty
  /// when the source has none.
  std::string weight;

  bool ok() const { return graph != nullptr; }
};

/// The format of path: FOLDER for a directory, else from the extension
/// (.json, .csv, .tsv/.tab, .nwk/.newick/.tre/.tree; a .json file is a
/// table when it starts with '[', nested otherwise), else from the content.
/// UNKNOWN when the file cannot be read or its content fits no format. A
/// pipe, FIFO or device is not read (its bytes would be lost): only its
/// extension counts.
TreeFormat detectFormat(const std::string& path);
/// The text format that the content looks like: JSON_NESTED for '{',
/// JSON_TABLE for '[' (NEWICK when it opens a comment that a Newick tree
/// follows), NEWICK for '(' or a single "label;", TSV or CSV when the first
/// line (ended by "\n", "\r\n" or "\r") holds tabs or commas; UNKNOWN
/// otherwise.
TreeFormat detectFormatFromContent(std::string_view text);

/// Detects the format of path and imports it. path "-" is standard input.
/// The file is opened and read once: a pipe or FIFO is told by its first
/// bytes (a FIFO without a writer waits for one, as cat would), a regular
/// file is refused by its size before reading when above 4 GiB, a stream
/// as soon as it passes 4 GiB or when its first bytes name no format. progress, when given, is told
/// how far the import is and may cancel it (the result is then an error).
ImportResult importTree(const std::string& path, PluginProgress* progress = nullptr);
/// Imports path in the given format (UNKNOWN: detect it).
ImportResult importTree(const std::string& path, TreeFormat format,
                        PluginProgress* progress = nullptr);
/// Imports text held in memory in a text format (UNKNOWN: detect it from
/// the content); sourceName stands for the file in error messages.
ImportResult importTreeFromString(std::string_view text, TreeFormat format,
                                  const std::string& sourceName = "<memory>",
                                  PluginProgress* progress = nullptr);

// One entry point per format. The text ones parse from memory; text must
// stay alive during the call only.
ImportResult importJsonNested(std::string_view text, const std::string& sourceName,
                              PluginProgress* progress = nullptr);
ImportResult importJsonTable(std::string_view text, const std::string& sourceName,
                             PluginProgress* progress = nullptr);
/// CSV or TSV (delimiter ',' or '\t'; a CSV header without commas but with
/// semicolons is read with ';'). Fields may be quoted as in RFC 4180.
/// Header names, matched without case, '_', '-' or spaces: id / node /
/// nodeid / key; parent / parentid / pid; name / label / title. Without a
/// label column the label is the id. Lines end with "\n", "\r\n" or "\r".
///
/// Ids in every table format: an empty id is an error, an empty (or null)
/// parent makes a root. An id written as a number is compared by its value
/// (7, 7.0, 7e0 and "7" are one id; 0, -0 and -0.0 are "0"); plain integers
/// of any length are kept digit for digit, and other numbers must be finite
/// and below 2^53 in magnitude, else the id is an error at its position.
ImportResult importDelimited(std::string_view text, char delimiter, const std::string& sourceName,
                             PluginProgress* progress = nullptr);
ImportResult importNewick(std::string_view text, const std::string& sourceName,
                          PluginProgress* progress = nullptr);
/// Walks path with an explicit stack, without following the symbolic links
/// inside it (a link is a leaf; path itself may be one). Entries are sorted
/// by name within each folder. Folders are opened relative to their
/// parent's descriptor, so any depth is read whatever the length of the
/// full path, with a bounded number of descriptors open.
ImportResult importFolder(const std::string& path, PluginProgress* progress = nullptr);

}  // namespace vornis
