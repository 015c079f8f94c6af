// Ids written as numbers are compared by value in every table format, and
// numbers no id can hold are errors; line ends of every kind; format
// detection of Newick that starts with a comment; a huge header field.
#include <gtest/gtest.h>

#include <vornis/internal/TreeImporter.h>
#include <memory>

#include "TreeText.h"

using namespace vornis;

namespace {

// Imports short texts under the name "in" and compares one string per case, either the tree or the
// exact error, so good and bad input share a table and a test body. Three sets of cases go through
// TextInput: ids and their numeric spellings, line ends, and detection, where the format is passed
// as UNKNOWN. Error positions are line and column, both counted from 1. A separate test gives the
// CSV reader a header field of many megabytes.
struct TextCase {
  const char* name;
  TreeFormat format;
  std::string text;
  std::string outcome;  // the tree as treeText() prints it, or the error
};

class TextInput : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextInput, GivesTheTreeOrTheError) {
  const TextCase& c = GetParam();
  ImportResult result = importTreeFromString(c.text, c.format, "in");
  std::unique_ptr<Graph> graph(result.graph);
  // A failed import is compared by its error, so a case that expects a tree shows the importer's
  // message when it breaks.
  EXPECT_EQ(result.ok() ? treeText(graph.get()) : result.error, c.outcome);
}

const TreeFormat TABLE = TreeFormat::JSON_TABLE, CSV = TreeFormat::CSV, TSV = TreeFormat::TSV,
                 UNKNOWN = TreeFormat::UNKNOWN;
// From 2^53 on, about 9.007e15, a double no longer tells every integer from its neighbour, so two
// ids could fall together. That rules out 1e16 as well as 1e999, which overflows to infinity, and
// 1e-999, which would underflow to the id 0.
const std::string RANGE =
    " is out of range; expected a finite number below 2^53 in magnitude, or a string";

// The position points at the offending value, not at its row: in json_huge_exponent column 28 is
// the first character of 1e999. Spellings with one value meet in one id, so 70e-1 finds the row 7,
// but a leading zero or plus sign makes the id text, so 07, 7 and +7 are three nodes.
INSTANTIATE_TEST_SUITE_P(
    Ids, TextInput,
    ::testing::Values(
        TextCase{"json_huge_exponent", TABLE, R"([{"id":0},{"id":1,"parent":1e999}])",
                 "in:1:28: id \"1e999\"" + RANGE},
        TextCase{"json_huge_id", TABLE, R"([{"id":-1e999}])", "in:1:8: id \"-1e999\"" + RANGE},
        TextCase{"json_underflow", TABLE, R"([{"id":1e-999}])", "in:1:8: id \"1e-999\"" + RANGE},
        TextCase{"json_beyond_exact", TABLE, R"([{"id":1e16}])", "in:1:8: id \"1e16\"" + RANGE},
        TextCase{"csv_huge_exponent", CSV, "id,parent\n0,\n1,1E400\n",
                 "in:3:3: id \"1E400\"" + RANGE},
        TextCase{"tsv_huge_id", TSV, "id\tparent\n1e999\t\n", "in:2:1: id \"1e999\"" + RANGE},
        // Zero in every spelling is one id.
        TextCase{"json_zeros", TABLE,
                 R"([{"id":-0,"name":"r"},{"id":1,"parent":0},{"id":2,"parent":-0.0},)"
                 R"({"id":3,"parent":"0"},{"id":4,"parent":0e5}])",
                 "r(1,2,3,4)"},
        TextCase{"csv_zeros", CSV, "id,parent\n0,\na,-0\nb,-0.0\nc,0.0e0\n", "0(a,b,c)"},
        TextCase{"csv_negative_zero_id", CSV, "id,parent,name\n-0,,r\na,0,A\n", "r(A)"},
        TextCase{"json_values", TABLE,
                 R"([{"id":7},{"id":"x","parent":7.0},{"id":8,"parent":7e0}])", "7(x,8)"},
        TextCase{"csv_values", CSV, "id,parent\n7,\nx,7.0\ny,70e-1\n", "7(x,y)"},
        // Long plain integers are kept digit for digit.
        TextCase{"long_integers", CSV,
                 "id,parent\n123456789012345678901234567890,\n2,123456789012345678901234567890\n",
                 "123456789012345678901234567890(2)"},
        // Not numbers: text as it is.
        TextCase{"not_numbers", CSV, "id,parent\n07,\n7,07\n+7,7\n", "07(7(+7))"},
        // Empty ids are errors in every format; an empty parent is a root.
        TextCase{"json_empty_id", TABLE, R"([{"id":""}])",
                 "in:1:8: expected an id, found an empty string"},
        TextCase{"csv_empty_id", CSV, "id,parent\n,\n",
                 "in:2:1: expected an id, found an empty field"},
        TextCase{"json_empty_parent", TABLE, R"([{"id":1,"parent":""},{"id":2,"parent":1}])",
                 "1(2)"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    LineEnds, TextInput,
    ::testing::Values(
        TextCase{"cr_only", CSV, "id,parent,name\r1,,root\r2,1,a\r3,1,b", "root(a,b)"},
        TextCase{"final_bare_cr", CSV, "id,parent,name\n1,,root\n2,1,a\r", "root(a)"},
        TextCase{"crlf_and_cr_mixed", TSV, "id\tparent\r\n1\t\r2\t1\n3\t1\r\n", "1(2,3)"},
        TextCase{"cr_only_detected", UNKNOWN, "id,parent\r1,\r2,1\r", "1(2)"},
        TextCase{"cr_only_error_line", CSV, "id,parent\r1,\r2,1,x\r",
                 "in:3:1: expected 2 fields as in the header, found 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// A leading "[" can open a JSON table or a Newick comment, so detection has to look past it. "[]"
// and "[1]" count as tables and fail with the table reader's own errors.
INSTANTIATE_TEST_SUITE_P(
    Detection, TextInput,
    ::testing::Values(
        TextCase{"newick_after_comment", UNKNOWN, "[a comment] ((a,b)c,d)e;", "e(c(a,b),d)"},
        TextCase{"newick_after_nested_comments", UNKNOWN, "[&R [x]]\n[y] (a)b;", "b(a)"},
        TextCase{"table", UNKNOWN, " [ {\"id\":1} ]", "1"},
        TextCase{"empty_table", UNKNOWN, "[]", "in: no rows; expected at least one node"},
        TextCase{"table_of_numbers", UNKNOWN, "[1]",
                 "in:1:2: expected an object for each row, found a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Header, AHugeHeaderFieldIsRejectedInOnePass) {
  // 50 << 20 is 52,428,800 characters in one field. The "id" column before it is valid, so the
  // error is about the missing parent column.
  std::string text = "id," + std::string(50 << 20, 'p') + "\n1,\n";
  ImportResult result = importTreeFromString(text, TreeFormat::CSV, "wide.csv");
  EXPECT_EQ(result.graph, nullptr);
  // The message lists the accepted names without quoting the field, which keeps it short however
  // long the header is.
  EXPECT_EQ(result.error,
            "wide.csv:1:1: expected a header naming a parent column (parent, parent_id or "
            "parentId)");
}

}  // namespace
