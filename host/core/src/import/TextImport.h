#pragma once
#include <vornis/internal/TreeImporter.h>
#include <string>
#include <string_view>

namespace vornis {

// The text importers with the text's owner, for callers that hand the text
// over (importTree, which read it): a table format frees it once its rows
// are linked, before it builds the graph. owner may be null.

ImportResult importText(std::string_view text, std::string* owner, TreeFormat format,
                        const std::string& sourceName, PluginProgress* progress);
ImportResult importDelimitedText(std::string_view text, std::string* owner, char delimiter,
                                 const std::string& sourceName, PluginProgress* progress);
ImportResult importJsonTableText(std::string_view text, std::string* owner,
                                 const std::string& sourceName, PluginProgress* progress);

}  // namespace vornis
