#pragma once
#include <string>
#include <string_view>

namespace vornis {

/// The file formats a tree can be imported from.
enum class TreeFormat {
  UNKNOWN,
  JSON_NESTED,  ///< {"name": ..., "children": [...]}, nested to any depth
  JSON_TABLE,   ///< [{"id": ..., "parent": ..., "name": ...}, ...]
  CSV,          ///< a header row naming the id, parent and label columns
  TSV,          ///< the same, separated by tabs
  NEWICK,       ///< ((a:1,b:2)c:0.5,d)e;
  FOLDER,       ///< a directory walked without following symbolic links
  NCDU,         ///< the JSON export of ncdu (ncdu -o FILE)
  PATHS,        ///< one path per line, optionally after a size (du -ab, find, git ls-files)
  JSON,         ///< asked for only: nested or table, as the content says
  NEXUS,        ///< #NEXUS with a TREES block (TRANSLATE, TREE name = newick;)
  PHYLOXML      ///< <phyloxml><phylogeny><clade>..., read with a streaming XML reader
};

/// A short lower-case name of the format ("json-nested", "csv", "ncdu", ...).
const char* treeFormatName(TreeFormat format);
/// The format as people name it in messages ("JSON", "CSV", "Newick",
/// "NEXUS", "phyloXML", "an ncdu export", ...).
const char* treeFormatTitle(TreeFormat format);

/// The format a user names on a command line: "json", "csv", "tsv",
/// "newick", "nexus", "phyloxml", "ncdu" or "paths" (without case). False for any other name.
bool treeFormatFromName(std::string_view name, TreeFormat& format);

/// The names treeFormatFromName accepts, separated by "|": for messages and help.
const char* treeFormatNames();

}  // namespace vornis
