// Path lists: folders made from the paths, the root from what every path
// starts with, sizes summed as find lists them or taken as du counted them.
#include <gtest/gtest.h>

#include <vornis/Graph.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <memory>

#include "AttributeText.h"
#include "TreeText.h"

using namespace vornis;

namespace {

struct PathCase {
  const char* name;
  std::string text;
  std::string tree;  // treeText() with sizes when sized
  bool sized;
  unsigned skipped;
  std::string rootPath = "";  // the root's "path" when it is named by several parts
};

class PathList : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathList, GivesTheTree) {
  const PathCase& c = GetParam();
  ImportResult result = importPathList(c.text, "list.txt");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(treeText(graph.get(), c.sized ? "size" : ""), c.tree);
  EXPECT_EQ(result.weight, c.sized ? "size" : "");
  std::string attributes = c.sized ? "size:number+" : "";
  if (!c.rootPath.empty())
    attributes += (attributes.empty() ? "" : " ") + std::string("path:string");
  EXPECT_EQ(attributeList(result), attributes);
  if (!c.rootPath.empty()) {
    EXPECT_EQ(graph->getProperty<StringProperty>("path")->getNodeValue(graph->getSource()),
              c.rootPath);
  }
  EXPECT_EQ(result.skippedEntries, c.skipped);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, PathList,
    ::testing::Values(
        // git ls-files: no sizes; top-level files under a root named after
        // the list; folders made from the paths, in order of appearance.
        PathCase{"git_ls_files", "README.md\nsrc/main.c\nsrc/lib/a.c\ndocs/x.md\nsrc/b.c\n",
                 "list(README.md,src(main.c,lib(a.c),b.c),docs(x.md))", false, 0},
        // The names every path starts with are the root, labelled by the
        // last of them as a folder read directly is, the whole as its path.
        PathCase{"common_prefix", "/usr/share/doc/a/copyright\n/usr/share/doc/b\n",
                 "doc(a(copyright),b)", false, 0, "/usr/share/doc"},
        PathCase{"relative_prefix", "4\tsrc/lib/a.c\n5\tsrc/lib/b.c\n", "lib:9(a.c:4,b.c:5)", true,
                 0, "src/lib"},
        PathCase{"whole_file_system", "/etc/x\n/usr/y\n", "/(etc(x),usr(y))", false, 0},
        PathCase{"dot_slash_and_doubled_slashes", "./a//b\n./a/./c\n", "a(b,c)", false, 0},
        // find -printf '%s\t%P\n': the start's own line has an empty path;
        // a folder's size is its own line's plus what is below.
        PathCase{"find_sizes", "4096\t\n4096\tsub\n10\tsub/f\n5\tg\n",
                 "list:8207(sub:4106(f:10),g:5)", true, 0},
        // The same with tiny files, sorted by size by chance: still summed
        // (a folder holding no more than its sub-folder is not du's).
        PathCase{"find_tiny_files", "4096\t\n4096\tsub\n1\tsub/f\n", "list:8193(sub:4097(f:1))",
                 true, 0},
        // du -ab: folders after their contents, holding them: taken as is.
        PathCase{"du_postorder", "10\tr/s/f\n4106\tr/s\n5\tr/g\n8207\tr\n",
                 "r:8207(s:4106(f:10),g:5)", true, 0},
        // du -ab | sort -rn: parents first, but sorted by size.
        PathCase{"du_sorted_by_size", "8207\tr\n4106\tr/s\n10\tr/s/f\n5\tr/g\n",
                 "r:8207(s:4106(f:10),g:5)", true, 0},
        // du -ah: sizes with suffixes, in powers of 1024.
        PathCase{"du_human", "1.5K\tr/a\n4.0K\tr/b\n12K\tr\n", "r:12288(a:1536,b:4096)", true, 0},
        // Blanks between size and path, as wc -c writes.
        PathCase{"blank_separated", "  12 a/x\n   3 a/y\n", "a:15(x:12,y:3)", true, 0},
        // A line that is not sized makes every line a path, numbers included.
        PathCase{"a_numbered_name", "2024 report.txt\nnotes/a.txt\n",
                 "list(2024 report.txt,notes(a.txt))", false, 0},
        // git's quoting of unusual names.
        PathCase{"git_quoted", "\"na\\303\\257ve/tab\\there\"\nplain/x\n",
                 "list(na\xC3\xAFve(tab\there),plain(x))", false, 0},
        // A path listed again is counted as skipped, its first line kept.
        PathCase{"duplicate", "1\tr/a\n2\tr/a\n3\tr/b\n", "r:4(a:1,b:3)", true, 1},
        PathCase{"crlf_and_blank_lines", "a/x\r\n\r\na/y\r\n", "a(x,y)", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PathListErrors, EmptyAndBinaryInput) {
  ImportResult result = importPathList("\n\n", "l.txt");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, "l.txt: empty input; expected one path per line");
  result = importPathList(std::string("a/b\nc\0d\n", 8), "l.txt");
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, "l.txt:2:2: a NUL byte; expected a path");
}

TEST(PathListErrors, ADuplicateNamesItsLines) {
  ImportResult result = importPathList("x/a\nx/b\nx/a\n", "l.txt");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok());
  ASSERT_EQ(result.skipped.size(), 1u);
  EXPECT_EQ(result.skipped[0].path, "l.txt:3: x/a");
  EXPECT_EQ(result.skipped[0].reason, "listed again (first on line 1); the first is kept");
}

}  // namespace
