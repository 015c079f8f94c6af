// An attribute table joined onto the tree while it is imported: by id for
// table formats, by label for the others; unmatched rows counted with
// their positions; a bad table fails with FILE:LINE:COLUMN.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vornis/internal/TreeImporter.h>
#include <fstream>
#include <memory>

#include "AttributeText.h"
#include "TempFolder.h"

using namespace vornis;

namespace {

// Runs whole imports of a small tree file together with an attribute table and checks which nodes
// received which cells. A test writes its inputs into the fixture's folder, passes their paths
// through import(), and takes ownership of the returned graph before its first assertion. The
// values are then read back as text in node order, while result.join tells how rows and nodes were
// paired. Failing tables are checked by their error text and by an empty join report.
class Join : public ::testing::Test {
 protected:
  // The stream is a temporary, so it is flushed and closed before the path is returned and the
  // importer can open the file at once. Writing to a name again replaces its content. A failed
  // open goes unnoticed here, so a subfolder in the name must exist first.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = temp.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Sets only the table's path, which leaves the tree's format to be found by the importer. The
  // caller has to free result.graph.
  ImportResult import(const std::string& tree, const std::string& table) {
    ImportOptions options;
    options.attributesPath = table;
    return importTree(tree, options);
  }
  TempFolder temp;
};

TEST_F(Join, ByIdTypedAndReportingTheRowsThatMatchNothing) {
  std::string tree =
      write("org.csv", "id,parent,name,budget\n1,,Board,10\n2,1,Sales,5\n7,1,Ops,\n");
  std::string table = write("meta.csv",
                            "key,head,rooms,budget\n"
                            "2,Ann,3,50\n"
                            "7.0,Bob,x,\n"  // 7.0 is the id 7; "x" makes rooms text
                            "9,Cy,1,1\n"
                            "\"1\",Di,2,2\n"
                            "42,Ed,,\n");
  ImportResult result = import(tree, table);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  // Both files have a budget column: the tree's keeps its name and the table's becomes "budget
  // (2)".
  EXPECT_EQ(attributeList(result), "budget:number head:string rooms:string budget (2):number");
  EXPECT_EQ(attributeValues(graph.get(), "head"), "Board=Di Sales=Ann Ops=Bob");
  EXPECT_EQ(attributeValues(graph.get(), "rooms"), "Board=2 Sales=3 Ops=x");
  // Ops matched a row whose budget cell is empty, so it shows the number default 0.
  EXPECT_EQ(attributeValues(graph.get(), "budget (2)"), "Board=2 Sales=50 Ops=0");
  const AttributeJoin& join = result.join;
  EXPECT_EQ(join.table, table);
  EXPECT_TRUE(join.byId);
  EXPECT_EQ(join.rows, 5u);
  EXPECT_EQ(join.matchedRows, 3u);
  EXPECT_EQ(join.matchedNodes, 3u);
  EXPECT_EQ(join.unmatchedRows, 2u);
  ASSERT_EQ(join.unmatched.size(), 2u);
  EXPECT_EQ(join.unmatched[0].where, table + ":4");
  EXPECT_EQ(join.unmatched[0].key, "9");
  EXPECT_EQ(join.unmatched[1].where, table + ":6");
  EXPECT_EQ(join.summary(),
            table + ": 3 of 5 rows joined onto 3 nodes by id, 2 rows matched no node");
}

TEST_F(Join, ByLabelEveryNodeOfTheLabelTakesTheRow) {
  // Unquoted underscores in Newick labels read as blanks, so the table's "Homo sapiens" matches
  // and its "Homo_sapiens" does not.
  std::string tree = write("t.nwk", "((Homo_sapiens:1,Pan:2)95:1,(Homo_sapiens,Gorilla));");
  std::string table = write("traits.tsv",
                            "species\tbrain\tdiet\nHomo sapiens\t1350\tomnivore\n"
                            "Gorilla\t500\tleaves\nHomo_sapiens\t1\tnone\n");
  ImportResult result = import(tree, table);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(attributeList(result), "branchLength:number support:number brain:number diet:string");
  EXPECT_EQ(attributeValues(graph.get(), "brain"),
            "=0 95=0 Homo sapiens=1350 Pan=0 =0 Homo sapiens=1350 Gorilla=500");
  EXPECT_FALSE(result.join.byId);
  // Two rows reach three nodes: Homo sapiens occurs twice in the tree and Gorilla once.
  EXPECT_EQ(result.join.matchedNodes, 3u);
  EXPECT_EQ(result.join.summary(),
            table + ": 2 of 3 rows joined onto 3 nodes by label, 1 row matched no node");
}

TEST_F(Join, FolderEntriesByNameAndNamesKeptApart) {
  std::string root = temp.path() + "/src";
  // The folder must exist before write() is called, because opening a file does not create its
  // parent.
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  write("src/main.c", "int main;");
  write("src/util.c", "");
  std::string table = write("owners.csv", "file,owner,size\nmain.c,ann,1\nutil.c,bob,2\n");
  ImportResult result = import(root, table);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  // The table's "size" does not replace the folder's.
  EXPECT_EQ(attributeList(result),
            "size:number+ diskUsage:number+ files:number+ modified:number kind:string "
            "owner:string size (2):number");
  EXPECT_EQ(attributeValues(graph.get(), "owner"), "src= main.c=ann util.c=bob");
  EXPECT_EQ(result.join.summary(), table + ": all 2 rows joined onto 2 nodes by label");
}

TEST_F(Join, NestedJsonByItsIdsWhenItHasThem) {
  std::string withIds = write("i.json", R"({"name":"r","id":1,"children":[{"name":"a","id":2}]})");
  std::string withoutIds = write("n.json", R"({"name":"r","children":[{"name":"a"}]})");
  // One row fits the id 2 and the other the label "a", so the value that node a receives tells
  // which kind of key was used.
  std::string table = write("t.csv", "key,x\n2,yes\na,label\n");
  ImportResult result = import(withIds, table);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_TRUE(result.join.byId);
  EXPECT_EQ(attributeValues(graph.get(), "x"), "r= a=yes");
  result = import(withoutIds, table);
  // The first graph is still owned here although result was overwritten, so reset() frees it and
  // takes the second.
  graph.reset(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_FALSE(result.join.byId);
  EXPECT_EQ(attributeValues(graph.get(), "x"), "r= a=label");
}

TEST_F(Join, ABadTableFailsTheImportWithItsPosition) {
  std::string tree = write("t.csv", "id,parent\n1,\n2,1\n");
  struct {
    const char* table;
    std::string error;  // after the table's path
  } cases[] = {
      {"k,a,b\n1,2,3\n4,5\n", ":3:1: expected 3 fields as in the header, found 2"},
      {"k,a\n1,x\n,y\n", ":3:1: expected a key in the first column, found an empty field"},
      {"k,a\n1,x\n1.0,y\n",
       ":3:1: duplicate key \"1.0\" (first at line 2); expected one row per node"},
      {"k,a\n\"1,x\n", ":2:1: unterminated quoted field; expected a closing '\"'"},
      {"", ": empty attribute table; expected a header row, its first column the keys"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    std::string table = write("bad.csv", c.table);
    ImportResult result = import(tree, table);
    EXPECT_FALSE(result.ok());
    // Row errors point at the row's start and the quote error at the opening quote; an empty table
    // has no position to give.
    EXPECT_EQ(result.error, table + c.error);
    EXPECT_TRUE(result.join.table.empty());
  }
  ImportResult result = import(tree, temp.path() + "/missing.csv");
  EXPECT_EQ(result.error, temp.path() + "/missing.csv: cannot read: No such file or directory");
}

TEST_F(Join, TheFirstUnmatchedRowsAreKeptAndAllCounted) {
  std::string tree = write("t.csv", "id,parent\n1,\n");
  std::string rows = "k,v\n";
  // Keys 100 to 124 make 25 rows, none of them the tree's only id, 1.
  for (int i = 100; i < 125; ++i) rows += std::to_string(i) + "," + std::to_string(i) + "\n";
  ImportResult result = import(tree, write("many.csv", rows));
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.join.unmatchedRows, 25u);
  ASSERT_EQ(result.join.unmatched.size(), AttributeJoin::UNMATCHED_KEPT);
  EXPECT_EQ(result.join.unmatched.back().key, "109");
  EXPECT_EQ(result.join.unmatched.back().where, temp.path() + "/many.csv:11");
}

}  // namespace
