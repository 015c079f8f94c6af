#pragma once
#include <vornis/internal/TreeImporter.h>
#include <string>
#include <string_view>

namespace vornis {

// Format detection, in one place: by the name's extension, then by the
// content's first bytes.

/// The lower-case extension of path ("csv"), looking through a final
/// ".zst" when throughZst ("t.csv.zst": "csv"); "" when none.
std::string lowerExtension(const std::string& path, bool throughZst = true);
/// The format named by the extension of path (.csv, .tsv/.tab,
/// .nwk/.newick/.tre/.tree, .nex/.nexus/.nxs, .xml/.phyloxml,
/// .paths/.lst), else UNKNOWN; .json and .txt are told by their content.
TreeFormat formatFromExtension(const std::string& path);
/// The format of an input named name whose first bytes are head: the
/// extension's, else (a .json file: table, ncdu export or nested; a .txt
/// file: the content's format, else a path list) the content's. Content
/// that names a format beyond doubt ("#NEXUS", a <phyloxml> document, an
/// ncdu export) wins over another format's extension; note,
/// when given, then tells what was done ("t.nwk: read as NEXUS, as its
/// content says (its extension says Newick)").
TreeFormat formatFromNameAndContent(const std::string& name, std::string_view head,
                                    std::string* note = nullptr);
/// The reason an input of unknown format is refused, saying what its
/// first bytes look like: "cannot tell the format of text starting
/// \"hello\"; expected ...", "... of XML whose root is <svg>; ...", "... of
/// gzip-compressed data; ...".
std::string unknownFormatMessage(std::string_view head);
/// A requested format made concrete by the content: JSON becomes a table,
/// an ncdu export or a nested tree; any other is itself.
TreeFormat resolveRequested(TreeFormat requested, std::string_view head);
/// Whether the first lines of text (at most its first 4 KiB) are a path
/// list: every line a path without tabs, all after a size or none, one with
/// a '/'.
bool looksLikePathList(std::string_view text);

}  // namespace vornis
