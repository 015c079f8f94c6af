// A table of malformed inputs: each must fail with no graph and a message
// naming the file, the line and column, and what was expected there.
#include <gtest/gtest.h>

#include <vornis/Graph.h>
#include <vornis/internal/TreeImporter.h>

using namespace vornis;

namespace {

// Feeds malformed text to the importer and compares the whole error message, so a change of
// wording, line or column fails a test. One parameterized test body serves three groups of cases:
// JSON, delimited tables and Newick. A case carries its text and format, the format picks the
// source name, and that name opens the expected message. The separate tests at the end cover what
// such a case cannot express: text of no known format, a path that does not exist, and an error
// found while reading a real file.
struct BadCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique within its group. The same word may return in another group, as
  // "duplicate_id" does, because the group's prefix keeps the names apart.
  const char* what;
  TreeFormat format;
  // A std::string rather than a C string, since some cases contain a zero byte and are built with
  // an explicit length.
  std::string text;
  // The complete expected error, source name included, not just a part to search for.
  const char* message;
};

// Gives the name that the importer puts before the position. Both JSON formats fall to the
// default, so a case of another format added later would be reported as bad.json unless it gets
// its own branch.
std::string sourceNameFor(TreeFormat format) {
  switch (format) {
    case TreeFormat::CSV:
      return "bad.csv";
    case TreeFormat::TSV:
      return "bad.tsv";
    case TreeFormat::NEWICK:
      return "bad.nwk";
    default:
      return "bad.json";
  }
}

class BadInput : public ::testing::TestWithParam<BadCase> {};

// The format is passed explicitly, so detection plays no part and even empty or binary text
// reaches the parser that the case is meant for.
TEST_P(BadInput, FailsWithPositionAndExpectation) {
  const BadCase& c = GetParam();
  ImportResult result = importTreeFromString(c.text, c.format, sourceNameFor(c.format));
  EXPECT_EQ(result.graph, nullptr);
  // Normally deletes null, which does nothing. If the input was wrongly accepted, the check above
  // records the failure without leaving the test, and the graph is still freed here.
  delete result.graph;
  EXPECT_EQ(result.error, c.message);
}

const TreeFormat NESTED = TreeFormat::JSON_NESTED, TABLE = TreeFormat::JSON_TABLE,
                 CSV = TreeFormat::CSV, TSV = TreeFormat::TSV, NEWICK = TreeFormat::NEWICK;

// Columns start at 1 and count characters, not bytes: in "column_counts_characters" two accented
// letters of two bytes each fill columns 10 and 11, which puts the ']' at 14 instead of 16. Input
// that ends early is reported one past its last character, so the 36 characters of "truncated"
// give column 37. In "bad_number" the leading 0 is already a complete number, and the 1 after it
// is the unexpected character. Among table rows the number 1 and the string "1" are the same id,
// and an empty parent string means no parent.
INSTANTIATE_TEST_SUITE_P(
    Json, BadInput,
    ::testing::Values(
        BadCase{"truncated", NESTED, R"({"name":"a","children":[{"name":"b"})",
                "bad.json:1:37: expected ',' or ']' after an array element, found the end of the "
                "input"},
        BadCase{"missing_comma", NESTED, "{\n  \"name\": \"a\"\n  \"children\": []\n}",
                "bad.json:3:3: expected ',' or '}' after an object member, found '\"'"},
        BadCase{"missing_colon", NESTED, R"({"name" "a"})",
                "bad.json:1:9: expected ':' after an object key, found '\"'"},
        BadCase{"name_is_array", NESTED, R"({"name": ["x"]})",
                "bad.json:1:10: expected a string for \"name\", found an array"},
        BadCase{"children_is_object", NESTED, R"({"children": {"name":"x"}})",
                "bad.json:1:14: expected an array for \"children\", found an object"},
        BadCase{"child_is_number", NESTED, R"({"children": [{}, 1]})",
                "bad.json:1:19: expected an object in \"children\", found a number"},
        BadCase{"top_is_array", NESTED, R"([{"name":"a"}])",
                "bad.json:1:1: expected an object with \"name\" and \"children\" at the top, found "
                "an array"},
        BadCase{"empty", NESTED, "", "bad.json: empty input; expected a JSON object"},
        BadCase{"blank", NESTED, " \n\t ", "bad.json: empty input; expected a JSON object"},
        BadCase{"binary_junk", NESTED, std::string("\x01\x02\xff\x00", 4),
                "bad.json:1:1: expected a value (object, array, string, number, true, false or "
                "null), found byte 0x01"},
        BadCase{"trailing_text", NESTED, "{\"name\":\"a\"}\n x",
                "bad.json:2:2: expected the end of the input after the top-level value, found "
                "'x'"},
        BadCase{"bad_escape", NESTED, R"({"name":"a\q"})",
                "bad.json:1:12: expected one of \" \\ / b f n r t u after '\\', found 'q'"},
        BadCase{"bad_unicode_escape", NESTED, R"({"name":"\u12G4"})",
                "bad.json:1:14: expected four hexadecimal digits after '\\u', found 'G'"},
        BadCase{"lone_surrogate", NESTED, R"({"name":"\ud800x"})",
                "bad.json:1:10: unpaired surrogate; expected a '\\u' low surrogate to follow"},
        BadCase{"unterminated_string", NESTED, "{\"name\":\"abc",
                "bad.json:1:9: unterminated string; expected a closing '\"'"},
        BadCase{"raw_line_break_in_string", NESTED, "{\"name\":\"a\nb\"}",
                "bad.json:1:11: expected '\"' before the end of the line (control characters must "
                "be escaped), found byte 0x0a"},
        BadCase{"bad_number", NESTED, R"({"name":"a","size":01})",
                "bad.json:1:21: expected ',' or '}' after an object member, found '1'"},
        BadCase{"bad_literal", NESTED, R"({"name":"a","x":tru})",
                "bad.json:1:17: expected a value (object, array, string, number, true, false or "
                "null), found 't'"},
        BadCase{"column_counts_characters", NESTED, "{\"name\":\"\xC3\xA9\xC3\xA9\" ]",
                "bad.json:1:14: expected ',' or '}' after an object member, found ']'"},
        // Table rows.
        BadCase{"duplicate_id", TABLE, "[{\"id\":1},\n {\"id\":\"1\",\"parent\":1}]",
                "bad.json:2:8: duplicate id \"1\" (first defined at line 1); expected unique ids"},
        BadCase{"unknown_parent", TABLE, "[{\"id\":\"a\"},\n{\"id\":\"b\",\"parent\":\"zz\"}]",
                "bad.json:2:20: unknown parent \"zz\" of id \"b\"; expected the id of another row"},
        BadCase{"cycle", TABLE, R"([{"id":"r"},{"id":"a","parent":"b"},{"id":"b","parent":"a"}])",
                "bad.json:1:32: cycle of parents \"a\" -> \"b\" -> \"a\"; expected every row to "
                "lead up to the root"},
        BadCase{"self_parent", TABLE, R"([{"id":"r"},{"id":"a","parent":"a"}])",
                "bad.json:1:32: cycle of parents \"a\" -> \"a\"; expected every row to lead up to "
                "the root"},
        BadCase{"only_cycles", TABLE, R"([{"id":"a","parent":"b"},{"id":"b","parent":"a"}])",
                "bad.json:1:21: cycle of parents \"a\" -> \"b\" -> \"a\"; expected every row to "
                "lead up to the root"},
        BadCase{"two_roots", TABLE, "[{\"id\":\"a\"},\n{\"id\":\"b\",\"parent\":\"\"}]",
                "bad.json:2:7: several roots: \"a\" (line 1) and \"b\" have no parent; expected "
                "exactly one root"},
        BadCase{"id_is_boolean", TABLE, R"([{"id":true}])",
                "bad.json:1:8: expected a string or a number for \"id\", found a boolean"},
        BadCase{"parent_is_object", TABLE, R"([{"id":1,"parent":{}}])",
                "bad.json:1:19: expected a string, a number or null for \"parent\", found an "
                "object"},
        BadCase{"name_is_boolean", TABLE, R"([{"id":1,"name":false}])",
                "bad.json:1:17: expected a string for \"name\", found a boolean"},
        BadCase{"missing_id", TABLE, R"([{"name":"x"}])",
                "bad.json:1:2: expected an \"id\" member in this object"},
        BadCase{"row_is_number", TABLE, R"([{"id":1}, 2])",
                "bad.json:1:12: expected an object for each row, found a number"},
        BadCase{"top_is_object", TABLE, R"({"id":1})",
                "bad.json:1:1: expected an array of objects at the top, found an object"},
        BadCase{"no_rows", TABLE, "[ ]", "bad.json: no rows; expected at least one node"},
        BadCase{"empty_table", TABLE, "", "bad.json: empty input; expected a JSON array"},
        BadCase{"truncated_table", TABLE, "[{\"id\":1},",
                "bad.json:1:11: expected a value (object, array, string, number, true, false or "
                "null), found the end of the input"}),
    [](const auto& info) { return std::string(info.param.what); });

INSTANTIATE_TEST_SUITE_P(
    Delimited, BadInput,
    ::testing::Values(
        BadCase{"no_id_column", CSV, "name,parent\na,\n",
                "bad.csv:1:1: expected a header naming an id column (id, node_id or key)"},
        BadCase{"no_parent_column", CSV, "id,name\na,A\n",
                "bad.csv:1:1: expected a header naming a parent column (parent, parent_id or "
                "parentId)"},
        BadCase{"field_count", CSV, "id,parent\na,\nb,a,extra\n",
                "bad.csv:3:1: expected 2 fields as in the header, found 3"},
        BadCase{"unterminated_quote", CSV, "id,parent\n\"a,\n",
                "bad.csv:2:1: unterminated quoted field; expected a closing '\"'"},
        BadCase{"text_after_quote", CSV, "id,parent\n\"a\"x,\n",
                "bad.csv:2:4: expected ',' or the end of the line after a closing quote"},
        BadCase{"duplicate_id", CSV, "id,parent\na,\nb,a\na,b\n",
                "bad.csv:4:1: duplicate id \"a\" (first defined at line 2); expected unique ids"},
        BadCase{"unknown_parent", CSV, "id,parent\na,\nb,c\n",
                "bad.csv:3:3: unknown parent \"c\" of id \"b\"; expected the id of another row"},
        BadCase{"cycle", CSV, "id,parent\nr,\na,b\nb,c\nc,a\n",
                "bad.csv:3:3: cycle of parents \"a\" -> \"b\" -> \"c\" -> \"a\"; expected every "
                "row to lead up to the root"},
        BadCase{"two_roots", CSV, "id,parent\na,\nb,a\nc,\n",
                "bad.csv:4:1: several roots: \"a\" (line 2) and \"c\" have no parent; expected "
                "exactly one root"},
        BadCase{"empty", CSV, "", "bad.csv: empty input; expected a header row"},
        BadCase{"header_only", CSV, "id,parent\r\n",
                "bad.csv: no rows; expected at least one node"},
        BadCase{"empty_id", CSV, "id,parent\nr,\n,r\n",
                "bad.csv:3:1: expected an id, found an empty field"},
        BadCase{"binary_junk", CSV, std::string("\x00\x01\x02\xff\xfe", 5),
                "bad.csv:1:1: expected a header naming an id column (id, node_id or key)"},
        BadCase{"tsv_field_count", TSV, "id\tparent\tname\nr\t\tR\na\tr\n",
                "bad.tsv:3:1: expected 3 fields as in the header, found 2"},
        BadCase{"tsv_unknown_parent", TSV, "id\tparent\nr\t\na\tq\n",
                "bad.tsv:3:3: unknown parent \"q\" of id \"a\"; expected the id of another row"}),
    [](const auto& info) { return std::string(info.param.what); });

// The count of open parentheses is what remains at the point of failure: "((a,b)" opens two and
// closes one, so 1 is still open at column 7, just past the end. Unterminated quotes and comments
// are reported where they begin, not where the input ends. A blank ends an unquoted label, which
// makes the b of "a b" a stray character at column 4. Text holding only blanks and a comment
// counts as empty and so gets no position.
INSTANTIATE_TEST_SUITE_P(
    Newick, BadInput,
    ::testing::Values(
        BadCase{"truncated", NEWICK, "((a,b)",
                "bad.nwk:1:7: expected ',' or ')' (1 '(' still open), found the end of the input"},
        BadCase{"text_after_tree_without_semicolon", NEWICK, "(a,b)c\nd",
                "bad.nwk:2:1: expected ';' at the end of the tree, found 'd'"},
        BadCase{"unmatched_close", NEWICK, "a);",
                "bad.nwk:1:2: expected ';' at the end of the tree, found ')'"},
        BadCase{"bad_length", NEWICK, "(a:x,b);",
                "bad.nwk:1:4: expected a branch length (a number) after ':', found 'x'"},
        BadCase{"missing_length", NEWICK, "(a:,b);",
                "bad.nwk:1:4: expected a branch length (a number) after ':', found ','"},
        BadCase{"blank_between_two_trees", NEWICK, "(a,b) (c,d);",
                "bad.nwk:1:7: expected ';' at the end of the tree, found '('"},
        BadCase{"unterminated_quote", NEWICK, "('a,b);",
                "bad.nwk:1:2: unterminated quoted label; expected a closing \"'\""},
        BadCase{"unterminated_comment", NEWICK, "(a,b)[c;",
                "bad.nwk:1:6: unterminated comment; expected ']'"},
        BadCase{"blank_in_label", NEWICK, "(a b,c);",
                "bad.nwk:1:4: expected ',' or ')' (1 '(' still open), found 'b'"},
        BadCase{"empty", NEWICK, "", "bad.nwk: empty input; expected a Newick tree"},
        BadCase{"only_comment", NEWICK, " [just a comment] ",
                "bad.nwk: empty input; expected a Newick tree"},
        BadCase{"binary_junk", NEWICK, std::string("\x01\x02\xff", 3),
                "bad.nwk:1:1: expected a printable character in a label, found byte 0x01"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(BadInputOther, UnknownFormatAndMissingFile) {
  // UNKNOWN asks the importer to tell the format from the text itself. When nothing fits, the
  // message quotes how the text starts.
  ImportResult result = importTreeFromString("hello world", TreeFormat::UNKNOWN, "x.txt");
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_EQ(result.error,
            "x.txt: cannot tell the format of text starting \"hello world\"; expected JSON, CSV, "
            "TSV, Newick, NEXUS, phyloXML, an ncdu export or a path list");
  // Blank text is reported as empty rather than as an unknown format. Reusing result loses
  // nothing, since the failed import before it left no graph.
  result = importTreeFromString("  \n", TreeFormat::UNKNOWN, "x.txt");
  EXPECT_EQ(result.error, "x.txt: empty input; expected a tree");
  // The file cannot be opened, so the message has the path and the system's reason but no line or
  // column.
  result = importTree("/nonexistent/dir/t.json");
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_EQ(result.error, "/nonexistent/dir/t.json: cannot read: No such file or directory");
}

TEST(BadInputOther, FileErrorsNameThePath) {
  // VORNIS_TEST_FIXTURES must be defined as a string literal, because it is joined to the rest of
  // the path by placing the two side by side.
  ImportResult result = importTree(VORNIS_TEST_FIXTURES "/import/bad/truncated.nwk");
  EXPECT_EQ(result.graph, nullptr);
  // The path appears in the message exactly as it was passed in, followed by line and column as
  // for text given directly.
  EXPECT_EQ(result.error, VORNIS_TEST_FIXTURES
            "/import/bad/truncated.nwk:3:1: expected ',' or ')' (2 '(' still open), found the end "
            "of the input");
}

}  // namespace
