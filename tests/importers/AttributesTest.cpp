// What each text format keeps besides the tree: typed attributes named by
// the source, in source order, with the values of every node.
#include <gtest/gtest.h>

#include <vornis/internal/TreeImporter.h>
#include <memory>

#include "AttributeText.h"

using namespace vornis;

namespace {

struct AttributeCase {
  const char* name;
  TreeFormat format;
  std::string text;
  std::string attributes;                                   // attributeList()
  std::vector<std::pair<std::string, std::string>> values;  // attribute, attributeValues()
};

class Attributes : public ::testing::TestWithParam<AttributeCase> {};

TEST_P(Attributes, AreKeptTypedAndInSourceOrder) {
  const AttributeCase& c = GetParam();
  ImportResult result = importTreeFromString(c.text, c.format, "in");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(attributeList(result), c.attributes);
  EXPECT_EQ(result.weight, "");
  for (const auto& [name, values] : c.values)
    EXPECT_EQ(attributeValues(graph.get(), name), values) << name;
}

const TreeFormat NESTED = TreeFormat::JSON_NESTED, TABLE = TreeFormat::JSON_TABLE,
                 CSV = TreeFormat::CSV, TSV = TreeFormat::TSV, NEWICK = TreeFormat::NEWICK;

INSTANTIATE_TEST_SUITE_P(
    Text, Attributes,
    ::testing::Values(
        // A number, a text, a date as text, and a column of numbers until
        // its last row: that one's earlier cells keep their text as written.
        AttributeCase{"csv_types",
                      CSV,
                      "id,parent,name,amount,department,hired,code\n"
                      "1,,Board,1500.5,Management,2019-03-01,007\n"
                      "2,1,Ann, 12 ,Sales,2020-11-30,12\n"
                      "3,1,Bob,-3e2,,2021-01-15,n/a\n",
                      "amount:number department:string hired:string code:string",
                      {{"amount", "Board=1500.5 Ann=12 Bob=-300"},
                       {"department", "Board=Management Ann=Sales Bob="},
                       {"hired", "Board=2019-03-01 Ann=2020-11-30 Bob=2021-01-15"},
                       {"code", "Board=007 Ann=12 Bob=n/a"}}},
        // Quoted cells read again keep their text, unquoted.
        AttributeCase{"csv_quoted_cells_read_again",
                      CSV,
                      "id,parent,v\n1,,\"0012\"\n2,1,\" 3\"\n4,1,\n3,1,\"a,\"\"b\"\"\"\n",
                      "v:string",
                      {{"v", "1=0012 2= 3 4= 3=a,\"b\""}}},
        // A thousands separator or a unit is not a number; empty cells are
        // the default; a column without values is text.
        AttributeCase{"csv_not_numbers",
                      CSV,
                      "id,parent,bytes,weight,blank\n"
                      "r,,\"1,234\",12 kg,\n"
                      "c,r,5,,\n",
                      "bytes:string weight:string blank:string",
                      {{"bytes", "r=1,234 c=5"}, {"weight", "r=12 kg c="}, {"blank", "r= c="}}},
        AttributeCase{"csv_not_numbers_either",
                      CSV,
                      "id,parent,x\nr,,inf\nc,r,0x10\nd,r,1e\ne,r,+.5\n",
                      "x:string",
                      {{"x", "r=inf c=0x10 d=1e e=+.5"}}},
        AttributeCase{"csv_signs_and_fractions",
                      CSV,
                      "id,parent,x\nr,,+.5\nc,r,5.\nd,r,-0.25e1\n",
                      "x:number",
                      {{"x", "r=0.5 c=5 d=-2.5"}}},
        // Names: empty, taken twice, or the view's own are changed.
        AttributeCase{"csv_names",
                      TSV,
                      "id\tparent\t\tsize\tsize\tviewColor\tDepth\n"
                      "r\t\t1\t2\t3\t4\t5\n",
                      "column 3:number size:number size (2):number viewColor (data):number "
                      "Depth (data):number",
                      {{"size (2)", "r=3"}, {"Depth (data)", "r=5"}}},
        // Every scalar member but the structural ones; null is the default,
        // objects and arrays are skipped.
        AttributeCase{
            "json_table_types",
            TABLE,
            R"([{"id":1,"name":"r","size":10,"open":true,"owner":"ann","extra":{"a":1},"list":[1]},
                          {"id":2,"parent":1,"label":"c","size":0.5,"open":false,"owner":null}])",
            "size:number open:boolean owner:string",
            {{"size", "r=10 c=0.5"}, {"open", "r=true c=false"}, {"owner", "r=ann c="}}},
        // A member whose type differs between nodes is kept as text, the
        // numbers and booleans before written as JSON writes them.
        AttributeCase{
            "json_mixed_types",
            NESTED,
            R"({"name":"r","v":7,"f":false,"z":0,"children":[{"name":"a","v":"seven","f":0},
                          {"name":"b","v":0,"f":true,"z":"zero"},{"name":"c","v":1e21,"z":-0.5}]})",
            "v:string f:string z:string",
            {{"v", "r=7 a=seven b=0 c=1e+21"},
             {"f", "r=false a=0 b=true c="},
             {"z", "r=0 a= b=zero c=-0.5"}}},
        // Source order is the order of first appearance.
        AttributeCase{"json_members_in_any_order",
                      NESTED,
                      R"({"children":[{"y":"b","x":2,"name":"a"}],"x":1,"y":"r","name":"root"})",
                      "y:string x:number",
                      {{"x", "root=1 a=2"}, {"y", "root=r a=b"}}},
        // A number beyond a double keeps its literal, as text.
        AttributeCase{"json_huge_number",
                      TABLE,
                      R"([{"id":1,"v":1},{"id":2,"parent":1,"v":1e999}])",
                      "v:string",
                      {{"v", "1=1 2=1e999"}}},
        // Branch lengths, and the numeric labels of inner nodes as support.
        AttributeCase{"newick_support",
                      NEWICK,
                      "((a:1,b:2)95:0.5,(c)x,d:3)0.7;",
                      "branchLength:number support:number",
                      {{"branchLength", "0.7=0 95=0.5 a=1 b=2 x=0 c=0 d=3"},
                       {"support", "0.7=0.69999999999999996 95=95 a=0 b=0 x=0 c=0 d=0"}}},
        AttributeCase{
            "newick_without_support", NEWICK, "(a:1,'2':2)r;", "branchLength:number", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Attributes, NoneAreKeptWhenNotAsked) {
  std::string csv = "id,parent,size\n1,,5\n2,1,6\n";
  std::string path = testing::TempDir() + "/noattributes.csv";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs(csv.c_str(), file);
  std::fclose(file);
  ImportOptions options;
  options.keepAttributes = false;
  ImportResult result = importTree(path, options);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_TRUE(result.attributes.empty());
  EXPECT_FALSE(graph->existProperty("size"));
  std::remove(path.c_str());
}

TEST(Attributes, MembersBeyondTheLimitAreLeftOutWithAWarning) {
  std::string json = "[{\"id\":0";
  for (int i = 0; i < 1005; ++i) json += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
  json += "}]";
  ImportResult result = importTreeFromString(json, TreeFormat::JSON_TABLE, "wide.json");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.attributes.size(), 1000u);
  ASSERT_EQ(result.warnings.size(), 1u);
  EXPECT_EQ(result.warnings[0],
            "5 more attributes than the 1000 kept were left out (\"m1000\", \"m1001\", \"m1002\", "
            "\"m1003\", \"m1004\")");
  EXPECT_FALSE(graph->existProperty("m1000"));
  EXPECT_EQ(attributeValues(graph.get(), "m999"), "0=999");
}

TEST(Attributes, AFailedImportReportsNone) {
  ImportResult result =
      importTreeFromString("id,parent,size\n1,,5\n2,9,6\n", TreeFormat::CSV, "bad.csv");
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(result.attributes.empty());
}

}  // namespace
