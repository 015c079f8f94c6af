// Format detection: extension first, then content.
#include <gtest/gtest.h>

#include <vornis/Graph.h>
#include <vornis/internal/TreeImporter.h>
#include <fstream>

#include "TempFolder.h"

using namespace vornis;

namespace {

// Short texts and small files go through format detection, and each answer is compared with an
// expected TreeFormat. The first test hands strings to the content check alone. The second writes
// files to a temporary folder, where the name counts before the content, and ends with an import
// that has to follow the detected format. The last one pins the printed names of three formats.
TEST(FormatDetection, FromContent) {
  // The second text opens with a UTF-8 byte order mark and blanks, which have to be skipped before
  // the bracket can decide.
  const std::pair<const char*, TreeFormat> cases[] = {
      {"{\"name\":\"a\"}", TreeFormat::JSON_NESTED},
      {"\xEF\xBB\xBF  [ {\"id\":1} ]", TreeFormat::JSON_TABLE},
      {"\n ((a,b)c);", TreeFormat::NEWICK},
      {"a;", TreeFormat::NEWICK},
      {"id\tparent\n", TreeFormat::TSV},
      {"id,parent\n", TreeFormat::CSV},
      {"id;parent;name\n", TreeFormat::CSV},
      {"just words", TreeFormat::UNKNOWN},
      {"", TreeFormat::UNKNOWN},
  };
  for (auto [text, format] : cases)
    EXPECT_EQ(detectFormatFromContent(text), format) << '"' << text << '"';
}

TEST(FormatDetection, ExtensionWinsThenContent) {
  TempFolder temp;
  auto write = [&](const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the path is used.
    std::ofstream(temp.path() + "/" + name) << content;
    return temp.path() + "/" + name;
  };
  // Content that looks like another format does not override the extension.
  EXPECT_EQ(detectFormat(write("a.csv", "(a,b);")), TreeFormat::CSV);
  EXPECT_EQ(detectFormat(write("a.TSV", "x")), TreeFormat::TSV);
  EXPECT_EQ(detectFormat(write("a.nwk", "id,parent")), TreeFormat::NEWICK);
  EXPECT_EQ(detectFormat(write("a.newick", "")), TreeFormat::NEWICK);
  EXPECT_EQ(detectFormat(write("a.tre", "")), TreeFormat::NEWICK);
  EXPECT_EQ(detectFormat(write("a.tree", "")), TreeFormat::NEWICK);
  // .json: the first character tells nested from table.
  EXPECT_EQ(detectFormat(write("n.json", " {\"name\":1}")), TreeFormat::JSON_NESTED);
  EXPECT_EQ(detectFormat(write("t.json", "\n[{\"id\":1}]")), TreeFormat::JSON_TABLE);
  // With neither a brace nor a bracket first, the extension still holds and nested is the
  // fallback.
  EXPECT_EQ(detectFormat(write("junk.json", "xyz")), TreeFormat::JSON_NESTED);
  // Unknown or no extension: the content.
  EXPECT_EQ(detectFormat(write("tree.txt", "(a,b);")), TreeFormat::NEWICK);
  EXPECT_EQ(detectFormat(write("noext", "id\tparent\n")), TreeFormat::TSV);
  EXPECT_EQ(detectFormat(temp.path()), TreeFormat::FOLDER);
  EXPECT_EQ(detectFormat(temp.path() + "/missing.bin"), TreeFormat::UNKNOWN);

  // importTree follows the detection end to end.
  ImportResult result =
      importTree(write("t.txt", "[{\"id\":\"r\"},{\"id\":\"c\",\"parent\":\"r\"}]"));
  EXPECT_EQ(result.format, TreeFormat::JSON_TABLE);
  ASSERT_TRUE(result.ok()) << result.error;
  // The result carries a raw pointer, and the caller has to delete the graph.
  delete result.graph;
}

TEST(FormatDetection, Names) {
  EXPECT_STREQ(treeFormatName(TreeFormat::JSON_NESTED), "json-nested");
  EXPECT_STREQ(treeFormatName(TreeFormat::FOLDER), "folder");
  EXPECT_STREQ(treeFormatName(TreeFormat::UNKNOWN), "unknown");
}

}  // namespace

namespace {

// Binary data whose first line happens to hold a comma or a tab is told as
// binary data, whatever its extension, not read as a table with a bad header.
TEST(FormatDetection, BinaryDataIsToldAsSuch) {
  TempFolder temp;
  std::string junk("a,b\x01\x7f\xfe\x02,c\n\x03\t\x04", 14);
  for (const char* name : {"junk.bin", "junk.csv", "junk.txt", "junk.nwk", "noext"}) {
    SCOPED_TRACE(name);
    const std::string path = temp.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << junk;
    EXPECT_EQ(detectFormat(path), TreeFormat::UNKNOWN);
    ImportResult result = importTree(path);
    EXPECT_EQ(result.graph, nullptr);
    EXPECT_EQ(result.error, path +
                                ": cannot tell the format of binary data; expected JSON, CSV, "
                                "TSV, Newick, NEXUS, phyloXML, an ncdu export or a path list");
  }
  EXPECT_EQ(detectFormatFromContent(junk), TreeFormat::UNKNOWN);
  // A requested format is read as asked, and fails as that format.
  ImportResult asked = importTreeFromString(junk, TreeFormat::CSV, "junk");
  EXPECT_EQ(asked.error, "junk:1:1: expected a header naming an id column (id, node_id or key)");
}

}  // namespace
