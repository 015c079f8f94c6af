// Newick: one tree per file, "((a:1,b:2)c:0.5,d)e;". A file that ends
// right after its tree without the final ';' is read all the same, and
// the import says so.
#include <vornis/internal/TreeImporter.h>

#include "AttributeTable.h"
#include "ImportRun.h"
#include "NewickReader.h"
#include "SourceText.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

ImportResult importNewickText(std::string_view text, const std::string& sourceName,
                              PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::NEWICK, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress);
    TreeAssembly tree;
    NewickReader reader(source, tree, context.keepAttributes);
    std::size_t at = reader.skipFiller(0);
    if (at >= source.text().size()) source.failWhole("empty input; expected a Newick tree");
    at = reader.skipFiller(reader.read(at, true));
    if (at < source.text().size())
      source.fail(at, "expected the end of the input after ';' (one tree per file), found " +
                          std::string(source.text()[at] >= 0x21 && source.text()[at] < 0x7F
                                          ? "'" + std::string(1, source.text()[at]) + "'"
                                          : "more text"));
    if (reader.endedWithoutSemicolon())
      result.warnings.push_back(sourceName +
                                ": the tree does not end with ';'; it was read to the end");
    if (context.table)
      context.table->join(
          tree.size(), [&](unsigned i) { return std::string_view(tree.labels[i]); }, false,
          tree.attributes, result.join);
    return assembleTree(tree, result);
  });
}

ImportResult importNewick(std::string_view text, const std::string& sourceName,
                          PluginProgress* progress) {
  return importNewickText(text, sourceName, progress, ImportContext());
}

}  // namespace vornis
