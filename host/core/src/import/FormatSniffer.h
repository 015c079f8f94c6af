#pragma once
#include <vornis/internal/TreeImporter.h>
#include <string>
#include <string_view>

namespace vornis {

/// The format named by the extension of path (.csv, .tsv/.tab,
/// .nwk/.newick/.tre/.tree), else UNKNOWN; .json is told by its content.
TreeFormat formatFromExtension(const std::string& path);
/// The format of an input named name whose first bytes are head: the
/// extension's, else (a .json file: table or nested) the content's.
TreeFormat formatFromNameAndContent(const std::string& name, std::string_view head);

}  // namespace vornis
