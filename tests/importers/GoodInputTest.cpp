// Each importer on well-formed input: structure, labels, numbers.
#include <gtest/gtest.h>

#include <vornis/Names.h>
#include <vornis/PluginProgress.h>
#include <vornis/internal/TreeImporter.h>
#include <memory>

#include "TreeText.h"

using namespace vornis;

namespace {

// Feeds well-formed input to the importers and compares the trees they build, written as one line
// by treeText(), with the expected text. The parameterized test reads fixture files and leaves the
// format to detection, while the other tests pass text in memory to pin down node order,
// single-node trees, escapes, unnamed nodes and progress. CountingProgress stands on the caller's
// side of the progress calls, recording them and asking for a stop when told to.
const std::string FIXTURES = VORNIS_TEST_FIXTURES "/import/";

struct GoodCase {
  const char* file;
  TreeFormat format;
  const char* tree;
  const char* valueName;
};

class GoodFile : public ::testing::TestWithParam<GoodCase> {};

TEST_P(GoodFile, ImportsStructureLabelsAndValues) {
  const GoodCase& c = GetParam();
  ImportResult result = importTree(FIXTURES + c.file);
  // Takes the graph before the first ASSERT, which leaves the test at once when it fails, so the
  // graph is freed on that path too.
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.format, c.format);
  // A tree has one edge fewer than nodes: the five nodes of life(animals(cat,dog),plants) need
  // four edges.
  EXPECT_EQ(graph->numberOfEdges() + 1, graph->numberOfNodes());
  EXPECT_EQ(treeText(graph.get(), c.valueName), c.tree);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GoodFile,
    ::testing::Values(
        // "label" names a node without "name"; null children; unknown
        // members of any shape are skipped.
        GoodCase{"nested.json", TreeFormat::JSON_NESTED, "life(animals(cat,dog),plants)", ""},
        // Numeric and string ids match (2, "2", 2.0); no name: the id.
        GoodCase{"table.json", TreeFormat::JSON_TABLE,
                 "Life(Animals(Cat,4),Pl\xC3\xA4nts \"green\")", ""},
        // Quoted fields with delimiters, doubled quotes and a line break; CRLF.
        GoodCase{"table.csv", TreeFormat::CSV,
                 "Life(Animals(Cat, \"the\" feline,Dog\nline two),Plants)", ""},
        // Header names in any case and order.
        GoodCase{"table.tsv", TreeFormat::TSV, "Life(Animals(Cat),Plants)", ""},
        GoodCase{"semicolon.csv", TreeFormat::CSV, "root(child)", ""},
        // Comments, quoted labels with '', underscores as blanks, lengths.
        GoodCase{"tree.nwk", TreeFormat::NEWICK,
                 "life:0(Mam mals:0.25(cat:1.5,dog's home:0.2),plants:3)", "branchLength"}),
    [](const auto& info) {
      // gtest accepts letters, digits and underscores in a parameter's name, so "nested.json"
      // becomes "nested_json". File names that differ in punctuation alone would collide.
      std::string name = info.param.file;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Row "c" comes before its parent "r", so parents must be resolved by id rather than by earlier
// rows. The nodes still come out as c, r, a, b, and r lists c before a as the rows do.
TEST(GoodInput, NodeOrderIsFileOrderAndChildrenKeepIt) {
  ImportResult result = importJsonTable(
      R"([{"id":"c","parent":"r"},{"id":"r"},{"id":"a","parent":"r"},{"id":"b","parent":"c"}])",
      "t.json");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(treeText(graph.get()), "r(c(b),a)");
  StringProperty* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  std::vector<std::string> order;
  forEach(graph->getNodes(), [&](node n) { order.push_back(labels->getNodeValue(n)); });
  EXPECT_EQ(order, (std::vector<std::string>{"c", "r", "a", "b"}));
}

// The TSV text also ends without a line break, right after the tab that leaves the parent empty.
TEST(GoodInput, SingleNodeTreesInEveryTextFormat) {
  for (auto [text, format] : std::vector<std::pair<const char*, TreeFormat>>{
           {R"({"name":"only"})", TreeFormat::JSON_NESTED},
           {R"([{"id":"only"}])", TreeFormat::JSON_TABLE},
           {"id,parent\nonly,\n", TreeFormat::CSV},
           {"id\tparent\nonly\t", TreeFormat::TSV},
           {"only;", TreeFormat::NEWICK}}) {
    ImportResult result = importTreeFromString(text, format, "one");
    std::unique_ptr<Graph> graph(result.graph);
    ASSERT_TRUE(result.ok()) << text << ": " << result.error;
    EXPECT_EQ(treeText(graph.get()), "only") << text;
  }
}

TEST(GoodInput, JsonEscapesDecode) {
  ImportResult result = importJsonNested(
      R"({"name":"a\"b\\c\/\n\u00e9\ud83d\ude00","children":[{"name":"x"}]})", "e.json");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(treeText(graph.get()), "a\"b\\c/\n\xC3\xA9\xF0\x9F\x98\x80(x)");
}

TEST(GoodInput, NewickUnnamedNodesAndRootLength) {
  ImportResult result = importNewick("((,):1,(a)):+2.5e0;\n", "u.nwk");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  // The root, its two inner children, the two nameless leaves around the comma in "(,)" and "a"
  // make six. Nodes without a length show 0.
  EXPECT_EQ(graph->numberOfNodes(), 6u);
  EXPECT_EQ(treeText(graph.get(), "branchLength"), ":2.5(:1(:0,:0),:0(a:0))");
}

class CountingProgress : public PluginProgress {
 public:
  ProgressState progress(unsigned long step, unsigned long maxStep) override {
    ++calls;
    lastStep = step;
    lastMax = maxStep;
    // A zero cancelAfter lets the import run to its end. Otherwise the call with that number
    // answers CANCEL, and so does any later one.
    return cancelAfter && calls >= cancelAfter ? ProgressState::CANCEL : ProgressState::CONTINUE;
  }
  unsigned calls = 0, cancelAfter = 0;
  unsigned long lastStep = 0, lastMax = 0;
};

TEST(GoodInput, ProgressIsReportedAndCanCancel) {
  std::string text = "id,parent\n0,\n";
  // Row i hangs below i/2, so 2 and 3 are children of 1. The rows add up to nearly 4 MB, enough
  // for several progress calls.
  for (int i = 1; i < 300000; ++i) text += std::to_string(i) + "," + std::to_string(i / 2) + "\n";
  CountingProgress progress;
  ImportResult result = importTreeFromString(text, TreeFormat::CSV, "p.csv", &progress);
  delete result.graph;
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_GE(progress.calls, 2u);
  // Progress is measured in bytes of the input, not in rows.
  EXPECT_EQ(progress.lastMax, text.size());
  EXPECT_EQ(progress.getComment(), "Importing p.csv");

  CountingProgress cancelling;
  cancelling.cancelAfter = 2;
  result = importTreeFromString(text, TreeFormat::CSV, "p.csv", &cancelling);
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_EQ(result.error, "p.csv: import cancelled");
}

}  // namespace
