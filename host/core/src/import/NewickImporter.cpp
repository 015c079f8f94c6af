// Newick: "((a:1,b:2)c:0.5,d)e;". A file of several trees, one after another
// (bootstrap and consensus tools write them so), shows the first and lists
// the others. A file that ends right after its tree without the final ';'
// is read all the same; a first line of counts ("5 1": taxa and trees, as
// PHYLIP and PAML write it) is skipped. The import says so each time.
#include <vornis/internal/TreeImporter.h>

#include "AttributeTable.h"
#include "ImportFailure.h"
#include "ImportRun.h"
#include "NewickReader.h"
#include "SourceText.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

// How many starting lines of the trees not shown the import lists.
constexpr std::size_t OTHER_TREES_LISTED = 10;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The offset after a first line that holds one or two counts and nothing
// else, when a tree follows it; 0 when there is no such line.
std::size_t afterCountsLine(std::string_view text, std::string& line) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) return 0;
  std::size_t at = 0, numbers = 0;
  for (;;) {
    while (at < end && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (at == end) break;
    if (!isDigit(text[at])) return 0;
    while (at < end && isDigit(text[at])) ++at;
    ++numbers;
  }
  const std::size_t next = text.find_first_not_of(" \t\r\n", end);
  if (numbers == 0 || numbers > 2 || next == std::string_view::npos || text[next] != '(') return 0;
  line.assign(text.substr(0, end));
  line.erase(0, line.find_first_not_of(" \t"));
  return end;
}

// Reads the trees after the first, each into a scratch assembly that is
// dropped, for their starting lines; one that cannot be read ends the list
// with a warning, the first tree being sound.
void listOtherTrees(SourceText& source, std::size_t at, ImportResult& result) {
  std::vector<std::size_t> lines;
  std::string unread;
  while (at < source.text().size()) {
    TreeAssembly scratch;
    NewickReader reader(source, scratch, false);
    const std::size_t start = at;
    try {
      at = reader.skipFiller(reader.read(at, true));
    } catch (const ImportFailure& failure) {
      unread = failure.what();
      break;
    }
    lines.push_back(source.lineOf(start));
  }
  if (!lines.empty()) {
    std::string text =
        source.name() + ": " + std::to_string(lines.size() + 1) + " trees; showing the first; " +
        (lines.size() == 1 ? "the other starts on line " : "the others start on lines ");
    for (std::size_t i = 0; i < lines.size() && i < OTHER_TREES_LISTED; ++i)
      text += (i ? ", " : "") + std::to_string(lines[i]);
    if (lines.size() > OTHER_TREES_LISTED)
      text += " and " + std::to_string(lines.size() - OTHER_TREES_LISTED) + " more";
    result.warnings.push_back(text);
  }
  if (!unread.empty())
    result.warnings.push_back(unread + " (tree " + std::to_string(lines.size() + 2) +
                              " and after are not listed)");
}

}  // namespace

ImportResult importNewickText(std::string_view text, const std::string& sourceName,
                              PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::NEWICK, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress);
    TreeAssembly tree;
    NewickReader reader(source, tree, context.keepAttributes);
    std::string counts;
    std::size_t at = reader.skipFiller(afterCountsLine(source.text(), counts));
    if (at >= source.text().size()) source.failWhole("empty input; expected a Newick tree");
    if (!counts.empty())
      result.warnings.push_back(source.where(0) + ": the first line \"" + counts +
                                "\" holds counts (taxa and trees, as PHYLIP and PAML write "
                                "them), not a tree; it was skipped");
    at = reader.skipFiller(reader.read(at, true));
    if (reader.endedWithoutSemicolon())
      result.warnings.push_back(sourceName +
                                ": the tree does not end with ';'; it was read to the end");
    if (at < source.text().size()) listOtherTrees(source, at, result);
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
