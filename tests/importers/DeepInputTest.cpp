// A 1,000,000-node path from every text format, and JSON nested 1,000,000
// deep, all imported on a thread with a 1 MiB stack: no parser recurses.
#include <gtest/gtest.h>
#include <pthread.h>

#include <vornis/Graph.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <functional>
#include <memory>

#include "SmallStack.h"

using namespace vornis;

namespace {

using vornis::testsupport::onSmallStack;

// Builds very deep inputs in memory, imports them on a small stack and checks either the resulting
// graph or the exact error text. The parameterized tests generate one path per format, numbered
// from 0 at the root to DEPTH - 1 at the leaf, so a single check serves them all. The remaining
// tests feed JSON nesting that must be rejected or skipped. At this depth 1 MiB leaves about one
// byte of stack per level, so one call frame per level would overflow it.
constexpr unsigned DEPTH = 1000000;

ImportResult importOnSmallStack(const std::string& text, TreeFormat format) {
  ImportResult result;
  // The lambda writes to a local by reference, so the import has to be finished when onSmallStack
  // returns.
  onSmallStack([&] { result = importTreeFromString(text, format, "deep"); });
  return result;
}

// Checks a path 0 -> 1 -> ... and the label of its deepest node.
void expectPath(const ImportResult& result, const std::string& lastLabel) {
  ASSERT_TRUE(result.ok()) << result.error;
  Graph* graph = result.graph;
  EXPECT_EQ(graph->numberOfNodes(), DEPTH);
  EXPECT_EQ(graph->numberOfEdges(), DEPTH - 1);
  // In a tree, one leaf and no node with more than one child together mean a single unbranched
  // path.
  unsigned leaves = 0;
  node leaf;
  forEach(graph->getNodes(), [&](node n) {
    EXPECT_LE(graph->outdeg(n), 1u);
    if (graph->outdeg(n) == 0) {
      ++leaves;
      leaf = n;
    }
  });
  EXPECT_EQ(leaves, 1u);
  EXPECT_EQ(graph->getProperty<StringProperty>("viewLabel")->getNodeValue(leaf), lastLabel);
}

struct PathCase {
  const char* name;
  TreeFormat format;
  // A function rather than a string, so the large text is built when its test runs and not when
  // the cases are registered.
  std::function<std::string()> make;
};

class DeepPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(DeepPath, MillionNodePathLoadsOnOneMebibyteStack) {
  ImportResult result = importOnSmallStack(GetParam().make(), GetParam().format);
  // Takes ownership before the checks, because a failed ASSERT in expectPath returns early from
  // that function.
  std::unique_ptr<Graph> owner(result.graph);
  expectPath(result, std::to_string(DEPTH - 1));
}

std::string rows(const char* header, const char* format) {
  std::string text = header;
  char line[64];
  // The root row has an empty parent field. The character after the first "%u" is the separator:
  // format[2] is a comma in "%u,%u\n" and a tab in "%u\t%u\n".
  text.append("0").append(format[2] == '\t' ? "\t\n" : ",\n");
  for (unsigned i = 1; i < DEPTH; ++i) {
    std::snprintf(line, sizeof line, format, i, i - 1);
    text += line;
  }
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DeepPath,
    ::testing::Values(
        PathCase{"json_nested", TreeFormat::JSON_NESTED,
                 [] {
                   std::string text;
                   for (unsigned i = 0; i < DEPTH; ++i)
                     text += "{\"name\":\"" + std::to_string(i) + "\",\"children\":[";
                   for (unsigned i = 0; i < DEPTH; ++i) text += "]}";
                   return text;
                 }},
        PathCase{"json_table", TreeFormat::JSON_TABLE,
                 [] {
                   std::string text = "[{\"id\":0}";
                   for (unsigned i = 1; i < DEPTH; ++i)
                     text += ",\n{\"id\":" + std::to_string(i) +
                             ",\"parent\":" + std::to_string(i - 1) + "}";
                   return text + "]";
                 }},
        PathCase{"csv", TreeFormat::CSV, [] { return rows("id,parent\n", "%u,%u\n"); }},
        PathCase{"tsv", TreeFormat::TSV, [] { return rows("id\tparent\n", "%u\t%u\n"); }},
        PathCase{"newick", TreeFormat::NEWICK,
                 [] {
                   // (((...(999999)999998)...)1)0;
                   std::string text(DEPTH - 1, '(');
                   // With a DEPTH of 3 this gives "((2)1)0;": the leaf comes first, then each
                   // closing bracket is followed by its parent's label. The loop tests i before
                   // decrementing it, so the body sees 1, then 0, and stops.
                   text += std::to_string(DEPTH - 1);
                   for (unsigned i = DEPTH - 1; i-- > 0;) text += ")" + std::to_string(i);
                   return text + ";";
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeepNesting, MillionDeepArraysAreRejectedWithAMessage) {
  // The arrays are never closed, yet the expected error is about the second bracket, at column 2,
  // where the first row should start.
  std::string arrays(DEPTH, '[');
  ImportResult result = importOnSmallStack(arrays, TreeFormat::JSON_TABLE);
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_EQ(result.error, "deep:1:2: expected an object for each row, found an array");

  // The prefix takes 12 columns and the children array opens at 13, so the first wrong element is
  // at column 14.
  std::string inChildren = "{\"children\":" + arrays;
  result = importOnSmallStack(inChildren, TreeFormat::JSON_NESTED);
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_EQ(result.error, "deep:1:14: expected an object in \"children\", found an array");
}

TEST(DeepNesting, MillionDeepUnknownMemberIsSkippedWithoutRecursion) {
  // The junk value is balanced, so the parser must find its exact end to reach the children after
  // it; r and c make the two nodes.
  std::string text = "{\"name\":\"r\",\"junk\":" + std::string(DEPTH, '[') +
                     std::string(DEPTH, ']') + ",\"children\":[{\"name\":\"c\"}]}";
  ImportResult result = importOnSmallStack(text, TreeFormat::JSON_NESTED);
  std::unique_ptr<Graph> owner(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.graph->numberOfNodes(), 2u);
}

TEST(DeepNesting, MillionDeepTruncatedNestingIsRejected) {
  std::string text;
  for (unsigned i = 0; i < DEPTH; ++i) text += "{\"children\":[";
  ImportResult result = importOnSmallStack(text, TreeFormat::JSON_NESTED);
  EXPECT_EQ(result.graph, nullptr);
  // Each repeat is 13 characters long, so the input ends after column 13,000,000 and the error
  // points one past it, where the innermost array still awaits a value.
  EXPECT_EQ(result.error,
            "deep:1:" + std::to_string(text.size() + 1) +
                ": expected a value (object, array, string, number, true, false or null), found "
                "the end of the input");
}

}  // namespace
