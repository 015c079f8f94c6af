#pragma once
#include <vornis/internal/ImportOptions.h>
#include <vornis/internal/TreeAttribute.h>
#include <vornis/internal/TreeFormat.h>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vornis {

class Graph;
class PluginProgress;

/// The outcome of an import. On success graph is a new root graph that the
/// caller owns, with one node per tree node, an edge from each parent to
/// each child (children in file order), and the node labels in the
/// StringProperty "viewLabel". On failure graph is null (nothing half-built
/// is left) and error reads "file:line:column: what was expected" for text
/// formats or "folder/entry: reason" for folders; duplicate ids, unknown
/// parents, cycles and several roots name the ids involved.
///
/// Everything else the source says about a node is kept as a node property
/// named by the source and listed in attributes: DoubleProperty for
/// numbers, StringProperty for text, BooleanProperty for true/false.
/// - folders and ncdu exports: "size" (apparent bytes, as du -b counts
///   them: the entry itself and everything below it, each hard-linked
///   inode once, a symbolic link by its own length), "diskUsage"
///   (allocated bytes, st_blocks x 512, each inode once, as du counts),
///   "files" (regular files at or below the node), "modified" (seconds
///   since the epoch, the newest at or below the node; ncdu: only from an
///   export made with -e), "kind" ("file", "folder", "link", "other");
/// - path lists: "size" when the lines carry sizes (a folder's is the sum
///   below it plus its own line's);
/// - CSV and TSV: every column but the id, parent and label ones, named by
///   its header: numbers when every non-empty cell is a number, else text;
/// - JSON: every scalar member but the name, label, children, id and parent
///   ones: numbers, true/false, strings; a member whose type differs
///   between nodes is kept as text;
/// - Newick and NEXUS: "branchLength" (0 where none is given) and
///   "support", the numeric label of an inner node (the label stays as well);
/// - phyloXML: "branchLength", "support" (the first <confidence>) and, from
///   <taxonomy>, "taxonomyId", "scientificName", "commonName" and "rank".
/// Missing values are the property's default (0, "", false). A name that is
/// empty, taken already, or one of the view's own properties ("viewLabel",
/// "viewColor", ..., "Depth", "DagLevel") is changed to a free one:
/// "column 3", "size (2)", "viewColor (data)".
struct SkippedEntry {
  std::string path;
  std::string reason;
};

/// A row of an attribute table whose key matched no node.
struct UnmatchedRow {
  std::string where;  ///< "FILE:LINE"
  std::string key;
};

/// What joining an attribute table (ImportOptions::attributesPath) did.
struct AttributeJoin {
  /// How many unmatched rows are kept with their position and key.
  static constexpr std::size_t UNMATCHED_KEPT = 10;

  std::string table;  ///< the table's path; empty when none was joined
  bool byId = false;  ///< keys were matched against node ids, else labels
  unsigned rows = 0;  ///< data rows of the table
  unsigned matchedRows = 0;
  unsigned matchedNodes = 0;
  unsigned unmatchedRows = 0;
  /// The first UNMATCHED_KEPT rows that matched no node, in table order.
  std::vector<UnmatchedRow> unmatched;

  /// "t.csv: 12 of 14 rows joined onto 12 nodes by id, 2 rows matched no node"
  std::string summary() const;
};

struct ImportResult {
  /// How many skipped entries are kept with their path and reason.
  static constexpr std::size_t SKIPPED_KEPT = 10;

  Graph* graph = nullptr;
  std::string error;
  TreeFormat format = TreeFormat::UNKNOWN;
  /// The attributes kept as node properties, in source order (then those
  /// of the joined table, in its column order). Empty on failure.
  std::vector<TreeAttribute> attributes;
  /// The attribute that best says how big a node is: "size" for folders,
  /// ncdu exports and path lists with sizes; empty otherwise.
  std::string weight;
  /// Folders, ncdu exports and path lists: entries that could not be read
  /// (no permission, vanished, a read error recorded in the export) or
  /// were listed twice, and were left out or kept incomplete.
  unsigned skippedEntries = 0;
  /// The first SKIPPED_KEPT of them, in walk order.
  std::vector<SkippedEntry> skipped;
  /// The attribute table's join, when one was asked for.
  AttributeJoin join;
  /// Other things people should know about an import that succeeded
  /// (attributes left out beyond the limit), one sentence each.
  std::vector<std::string> warnings;

  bool ok() const { return graph != nullptr; }
};

/// The format of path: FOLDER for a directory, else from the extension
/// (.json, .csv, .tsv/.tab, .nwk/.newick/.tre/.tree, .nex/.nexus/.nxs,
/// .xml/.phyloxml, .paths/.lst; content that starts "#NEXUS", a <phyloxml>
/// document or an ncdu export wins over another format's extension; a .json
/// file is a table when it starts with '[', an ncdu export when it starts
/// like one, nested otherwise; a .txt file is what its content looks like,
/// else a path list; ".zst" after the extension is looked through), else
/// from the content. UNKNOWN when the file cannot be read or its content
/// fits no format. A pipe, FIFO or device is not read (its bytes would be
/// lost): only its extension counts.
TreeFormat detectFormat(const std::string& path);
/// The text format that the content looks like: NEXUS for "#NEXUS",
/// PHYLOXML for XML whose root element is <phyloxml>, JSON_NESTED for '{',
/// JSON_TABLE for '[' (NCDU when it goes on as an ncdu export does,
/// "[1,N,{", NEWICK when it opens a comment that a Newick tree follows),
/// NEWICK for '(' or a single "label;", CSV or TSV when the first line
/// names an id and a parent column, PATHS when every line is a path
/// (optionally after a size and a tab or blanks) and one holds a '/', TSV
/// or CSV when the first line (ended by "\n", "\r\n" or "\r") holds tabs
/// or commas; UNKNOWN otherwise.
TreeFormat detectFormatFromContent(std::string_view text);

/// Detects the format of path and imports it. path "-" is standard input.
/// The file is opened and read once: a pipe or FIFO is told by its first
/// bytes (a FIFO without a writer waits for one, as cat would), a regular
/// file is refused by its size before reading when above 4 GiB, a stream
/// as soon as it passes 4 GiB or when its first bytes name no format. Input
/// compressed with zstd (a ".zst" file, or its first bytes) is
/// decompressed first, up to the same 4 GiB. progress, when given, is told
/// how far the import is and may cancel it (the result is then an error).
ImportResult importTree(const std::string& path, PluginProgress* progress = nullptr);
/// Imports path in the given format (UNKNOWN: detect it).
ImportResult importTree(const std::string& path, TreeFormat format,
                        PluginProgress* progress = nullptr);
/// Imports path as options say: its format, and an attribute table to join
/// (read first: a table that cannot be read or parsed fails the import with
/// "table:line:column: reason", a duplicate key too; rows whose key matches
/// no node are counted in the result's join).
ImportResult importTree(const std::string& path, const ImportOptions& options,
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
/// Newick, one tree; the input may end right after the tree without its
/// final ';' (a warning says so).
ImportResult importNewick(std::string_view text, const std::string& sourceName,
                          PluginProgress* progress = nullptr);
/// NEXUS: the first TREE of the TREES block, its tokens translated by the
/// block's TRANSLATE table; the names of the other trees go to the warnings.
ImportResult importNexus(std::string_view text, const std::string& sourceName,
                         PluginProgress* progress = nullptr);
/// phyloXML: the first <phylogeny>, read with a streaming XML reader; each
/// <clade> a node, labelled by its <name> or else its taxonomy's scientific
/// name, common name or code. No DTD, external entity or network resource
/// is loaded.
ImportResult importPhyloXml(std::string_view text, const std::string& sourceName,
                            PluginProgress* progress = nullptr);
/// The JSON export of ncdu (ncdu -o FILE; format 1.x): folders are arrays
/// whose first element describes them, other entries objects. The root
/// keeps the path ncdu was run on as its label. Entries in export order.
/// Entries ncdu could not read ("read_error") are kept and counted as
/// skipped; those it excluded are kept with their recorded sizes.
ImportResult importNcdu(std::string_view text, const std::string& sourceName,
                        PluginProgress* progress = nullptr);
/// A path list: one path per line, '/' between names ("./" and a leading
/// "/" are read as written by du and find), optionally after a size and a
/// tab or blanks, as `du -ab`, `find -printf '%s\t%p\n'` and
/// `git ls-files` write. Folders that are not listed are made from the
/// paths; the names every path starts with become the root (its label the
/// common part, "/usr/share/doc"), else the root is the list's name. Sizes
/// are bytes, optionally with du -h's K, M, G, T, P suffixes (powers of
/// 1024). A folder's "size" adds its own line's to the sizes below it, as
/// find lists them; a list where every folder comes after its contents and
/// holds at least their sum (du's), or that is sorted by size and where
/// every folder holds more than its contents (du's, sorted), already counts
/// them, and is taken as is.
/// A path listed again is counted in the skipped entries, its first line kept.
ImportResult importPathList(std::string_view text, const std::string& sourceName,
                            PluginProgress* progress = nullptr);
/// Walks path with an explicit stack, without following the symbolic links
/// inside it (a link is a leaf; path itself may be one). Entries are sorted
/// by name within each folder. Folders are opened relative to their
/// parent's descriptor, so any depth is read whatever the length of the
/// full path, with a bounded number of descriptors open.
ImportResult importFolder(const std::string& path, PluginProgress* progress = nullptr);

}  // namespace vornis
