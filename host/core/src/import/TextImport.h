#pragma once
#include <vornis/internal/TreeImporter.h>
#include <string>
#include <string_view>

#include "ImportContext.h"

namespace vornis {

// The text importers with the text's owner, for callers that hand the text
// over (importTree, which read it): a table format frees it once its rows
// are linked, before it builds the graph. owner may be null. context says
// whether attributes are kept and which table is joined.

ImportResult importText(std::string_view text, std::string* owner, TreeFormat format,
                        const std::string& sourceName, PluginProgress* progress,
                        const ImportContext& context);
ImportResult importDelimitedText(std::string_view text, std::string* owner, char delimiter,
                                 const std::string& sourceName, PluginProgress* progress,
                                 const ImportContext& context);
ImportResult importJsonTableText(std::string_view text, std::string* owner,
                                 const std::string& sourceName, PluginProgress* progress,
                                 const ImportContext& context);
ImportResult importJsonNestedText(std::string_view text, const std::string& sourceName,
                                  PluginProgress* progress, const ImportContext& context);
ImportResult importNewickText(std::string_view text, const std::string& sourceName,
                              PluginProgress* progress, const ImportContext& context);
ImportResult importNexusText(std::string_view text, const std::string& sourceName,
                             PluginProgress* progress, const ImportContext& context);
ImportResult importPhyloXmlText(std::string_view text, const std::string& sourceName,
                                PluginProgress* progress, const ImportContext& context);
ImportResult importNcduText(std::string_view text, const std::string& sourceName,
                            PluginProgress* progress, const ImportContext& context);
ImportResult importPathListText(std::string_view text, const std::string& sourceName,
                                PluginProgress* progress, const ImportContext& context);
ImportResult importFolderWith(const std::string& path, PluginProgress* progress,
                              const ImportContext& context);

}  // namespace vornis
