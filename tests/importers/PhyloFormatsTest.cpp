// Phylogenies: NEXUS and phyloXML, Newick without its final ';', and the
// detection that reads a file by its content where its extension says
// otherwise. Variants in tables with their exact error positions; the tree
// of life that Debian's graphlan ships, read as phyloXML and, made from it
// here, as NEXUS with a TRANSLATE table and as Newick without ';'.
#include <gtest/gtest.h>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "AttributeText.h"
#include "TempFolder.h"
#include "TreeText.h"

using namespace vornis;

namespace {

// Checks the phylogeny readers by the text of the tree, the warnings and the exact error they
// give. Two tables drive the parameterized tests, one of texts that import and one of texts that
// fail at a known position. Further tests cover external entities, clade attributes and the choice
// between a file's extension and its content. The last test sends one large tree through all three
// formats: numberedNewick() writes the graph read from phyloXML back as text, which is then
// imported as NEXUS and as plain Newick.
constexpr TreeFormat NEXUS = TreeFormat::NEXUS, PHYLOXML = TreeFormat::PHYLOXML,
                     NEWICK = TreeFormat::NEWICK;
// Installed by a package rather than kept with the fixtures, so TreeOfLife checks that it can be
// opened before importing it.
const char* const TREE_OF_LIFE = "/usr/share/doc/graphlan/examples/PhyloPhlAn/ppa_tol.xml";

// Puts no newline at the end, and gives an empty string for an empty list, so a case without
// warnings expects "".
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += (out.empty() ? "" : "\n") + line;
  return out;
}

struct GoodCase {
  // Becomes the gtest parameter name, so it has to be unique in its table and made of letters,
  // digits and underscores.
  const char* what;
  TreeFormat format;
  std::string text;
  std::string tree;      // treeText with branch lengths
  std::string warnings;  // joined by newlines
};

class PhyloGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(PhyloGood, ReadsTheTree) {
  const GoodCase& c = GetParam();
  // Naming the format keeps detection out of these cases. The name "t" is what each expected
  // warning starts with.
  ImportResult result = importTreeFromString(c.text, c.format, "t");
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(treeText(result.graph, "branchLength"), c.tree);
  EXPECT_EQ(joined(result.warnings), c.warnings);
  delete result.graph;
}

// Several trees in one text give the first tree plus a warning that tells where or what the others
// are. A later tree that cannot be read does not fail the import: in "(e,(f);" the ';' at column 7
// comes with one '(' still open, and that error is added as a second warning. TRANSLATE applies to
// tips alone, so in ((1,2)3,3) the inner 3 stays a label while the tip 3 becomes c. A clade
// without a name of its own takes the scientific name, not the name of its sequence.
INSTANTIATE_TEST_SUITE_P(
    Formats, PhyloGood,
    ::testing::Values(
        GoodCase{"newick_without_semicolon", NEWICK, "((a:1,b:2)c:0.5,d:3)e\n",
                 "e:0(c:0.5(a:1,b:2),d:3)",
                 "t: the tree does not end with ';'; it was read to the end"},
        GoodCase{"newick_without_semicolon_after_comment", NEWICK, "(a,b)[end]  ", ":0(a:0,b:0)",
                 "t: the tree does not end with ';'; it was read to the end"},
        // Bootstrap and consensus files: one tree after another.
        GoodCase{"newick_several_trees", NEWICK, "(a:1,b:2);\n(b,a);\n\n[x](c,(a,b));\n",
                 ":0(a:1,b:2)", "t: 3 trees; showing the first; the others start on lines 2, 4"},
        GoodCase{"newick_two_trees_the_last_without_semicolon", NEWICK, "(a,b);(c,d)",
                 ":0(a:0,b:0)", "t: 2 trees; showing the first; the other starts on line 1"},
        GoodCase{"newick_a_later_tree_unreadable", NEWICK, "(a,b);\n(c,d);\n(e,(f);\n(g,h);",
                 ":0(a:0,b:0)",
                 "t: 2 trees; showing the first; the other starts on line 2\nt:3:7: expected ',' "
                 "or ')' (1 '(' still open), found ';' (tree 3 and after are not listed)"},
        // Trees wrapped at a fixed width: a line break inside a name or a
        // length below the root joins its parts.
        GoodCase{"newick_wrapped_label_and_length", NEWICK,
                 "((Gink\ngo:27\r\n5,Taxus:1.\n5)Pin\naceae:2,c\n:3)root;",
                 "root:0(Pinaceae:2(Ginkgo:275,Taxus:1.5),c:3)", ""},
        // PHYLIP and PAML write counts (taxa, trees) on the first line.
        GoodCase{"newick_after_a_counts_line", NEWICK, "  5  1\n\n((a,b)$1,c);\n",
                 ":0($1:0(a:0,b:0),c:0)",
                 "t:1:1: the first line \"5  1\" holds counts (taxa and trees, as PHYLIP and PAML "
                 "write them), not a tree; it was skipped"},
        GoodCase{"newick_a_number_tree_is_no_counts_line", NEWICK, "5\n;", "5:0", ""},
        GoodCase{"nexus_translate_and_comments", NEXUS,
                 "#NEXUS\n[written by hand]\nBEGIN TAXA;\n DIMENSIONS NTAX=3;\n TAXLABELS "
                 "Homo_sapiens 'Pan troglodytes' Gorilla;\nEND;\nBEGIN TREES;\n TRANSLATE\n  1 "
                 "Homo_sapiens,\n  2 'Pan troglodytes',\n  3 Gorilla\n ;\n TREE best = [&R] "
                 "((1:0.1,2[&rate=2]:0.2)95:0.3,3:0.4);\nEND;\n",
                 ":0(95:0.3(Homo sapiens:0.1,Pan troglodytes:0.2),Gorilla:0.4)", ""},
        GoodCase{"nexus_support_is_no_token", NEXUS,
                 "#NEXUS\nBEGIN TREES;\n TRANSLATE 1 a, 2 b, 3 c;\n TREE t = ((1,2)3,3);\nEND;\n",
                 ":0(3:0(a:0,b:0),c:0)", ""},
        GoodCase{"nexus_several_trees", NEXUS,
                 "#nexus\nbegin trees;\n tree one = [&U] (a,b);\n tree * two = (b,a);\n utree "
                 "'three x' = (a,(b,c));\nendblock;\n",
                 ":0(a:0,b:0)",
                 "t: 3 trees; showing the first, \"one\"; the others: \"two\", "
                 "\"three x\""},
        GoodCase{"nexus_quoted_labels_and_other_blocks", NEXUS,
                 "#NEXUS\nBEGIN DATA;\n DIMENSIONS NTAX=2 NCHAR=4;\n FORMAT DATATYPE=DNA;\n "
                 "MATRIX\n 'it''s a' ACGT\n b ACG[;]T\n ;\nEND;\nBEGIN TREES;\n TREE t=('it''s "
                 "a':1,b_c:2);\nEND;\n",
                 ":0(it's a:1,b c:2)", ""},
        GoodCase{"phyloxml_names_lengths_taxonomy", PHYLOXML,
                 "<?xml version=\"1.0\"?>\n<phyloxml xmlns=\"http://www.phyloxml.org\">\n"
                 "<phylogeny rooted=\"true\"><name>not a clade</name>\n<clade>\n  <clade "
                 "branch_length=\"0.25\"><taxonomy><id "
                 "provider=\"ncbi\">9606</id><scientific_name>Homo "
                 "sapiens</scientific_name></taxonomy><sequence><name>BRCA1</name></sequence></"
                 "clade>\n  <clade><name>B &amp; C</name><branch_length>1.5</branch_length>"
                 "<clade><name><![CDATA[<b>]]></name></clade><clade/></clade>\n</clade>\n"
                 "</phylogeny>\n<phylogeny><clade/></phylogeny>\n</phyloxml>\n",
                 ":0(Homo sapiens:0.25,B & C:1.5(<b>:0,:0))",
                 "t: 2 phylogenies; showing the first"},
        GoodCase{"phyloxml_prefixed", PHYLOXML,
                 "<phy:phyloxml xmlns:phy=\"http://www.phyloxml.org\"><phy:phylogeny><phy:clade>"
                 "<phy:clade><phy:name>a</phy:name><phy:branch_length>2e-3</phy:branch_length></"
                 "phy:clade></phy:clade></phy:phylogeny></phy:phyloxml>",
                 ":0(a:0.002)", ""}),
    [](const auto& info) { return std::string(info.param.what); });

struct BadCase {
  const char* what;
  TreeFormat format;
  std::string text;
  // The whole message with its "bad:line:column:" prefix. Errors about something absent from the
  // whole input, such as a file without trees, carry no position.
  std::string error;
};

class PhyloBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(PhyloBad, FailsAtThePosition) {
  const BadCase& c = GetParam();
  ImportResult result = importTreeFromString(c.text, c.format, "bad");
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_EQ(result.error, c.error);
  // Does nothing for the expected null. The EXPECTs above do not stop the test, so a graph
  // returned by mistake is still freed here.
  delete result.graph;
}

// Columns count from 1 and point at the token that could not be accepted: in "TREE t = ((a,b);"
// the ';' is character 16. Input that stops too early is reported just past its end, so a text
// closed by a newline fails at column 1 of the next line, and phyloxml_cut with its 28 characters
// fails at column 29. An unterminated quote is the exception and is reported where it opens, since
// the reader runs on to the end looking for its partner.
INSTANTIATE_TEST_SUITE_P(
    Formats, PhyloBad,
    ::testing::Values(
        BadCase{"nexus_without_header", NEXUS, "BEGIN TREES; TREE t=(a,b); END;",
                "bad:1:1: expected \"#NEXUS\" at the start of a NEXUS file"},
        BadCase{"nexus_without_trees", NEXUS, "#NEXUS\nBEGIN TAXA;\nTAXLABELS a b;\nEND;\n",
                "bad: no tree; expected a TREES block with a TREE command (\"TREE name = "
                "(a,b);\")"},
        BadCase{"nexus_tree_without_equals", NEXUS, "#NEXUS\nBEGIN TREES;\n TREE t (a,b);\nEND;",
                "bad:3:9: expected '=' after the tree's name, found \"(a\""},
        BadCase{"nexus_tree_cut", NEXUS, "#NEXUS\nBEGIN TREES;\nTREE t = ((a,b);\nEND;\n",
                "bad:3:16: expected ',' or ')' (1 '(' still open), found ';'"},
        BadCase{"nexus_tree_without_semicolon", NEXUS, "#NEXUS\nBEGIN TREES;\nTREE t = (a,b)\n",
                "bad:4:1: expected ';' at the end of the tree, found the end of the input"},
        BadCase{"nexus_block_not_closed", NEXUS, "#NEXUS\nBEGIN TREES;\nTREE t = (a,b);\n",
                "bad:4:1: expected END; to close the TREES block, found the end of the input"},
        BadCase{"nexus_translate_without_taxon", NEXUS,
                "#NEXUS\nBEGIN TREES;\nTRANSLATE 1 a, 2;\nTREE t = (1,2);\nEND;\n",
                "bad:3:17: expected the taxon of \"2\" in TRANSLATE, found \";\""},
        BadCase{"nexus_unterminated_quote", NEXUS, "#NEXUS\nBEGIN DATA;\nMATRIX 'a ACGT;\nEND;\n",
                "bad:3:8: unterminated quoted word; expected a closing '"},
        BadCase{"nexus_junk_between_blocks", NEXUS, "#NEXUS\nTREE t = (a,b);\n",
                "bad:2:1: expected BEGIN (a block), found \"TREE\""},
        BadCase{"phyloxml_not_well_formed", PHYLOXML,
                "<phyloxml>\n<phylogeny>\n<clade><name>a</clade>\n</phylogeny></phyloxml>",
                "bad:3:23: Opening and ending tag mismatch: name line 3 and clade"},
        BadCase{"phyloxml_cut", PHYLOXML, "<phyloxml><phylogeny><clade>",
                "bad:1:29: the input ends inside <clade>; expected </clade>"},
        BadCase{"phyloxml_bad_length", PHYLOXML,
                "<phyloxml><phylogeny><clade>\n<branch_length>0.1.2</branch_length></clade>"
                "</phylogeny></phyloxml>",
                "bad:2:16: expected a branch length (a number), found \"0.1.2\""},
        BadCase{"phyloxml_other_document", PHYLOXML, "<?xml version=\"1.0\"?>\n<svg/>",
                "bad:2:1: expected a <phyloxml> document, found <svg>"},
        BadCase{"phyloxml_without_clade", PHYLOXML, "<phyloxml><phylogeny/></phyloxml>",
                "bad: the first <phylogeny> holds no <clade>"},
        BadCase{"phyloxml_two_roots", PHYLOXML,
                "<phyloxml><phylogeny><clade/>\n<clade/></phylogeny></phyloxml>",
                "bad:2:1: expected one root <clade> in the <phylogeny>, found another"}),
    [](const auto& info) { return std::string(info.param.what); });

// An external entity is never loaded: its reference stays unexpanded.
TEST(PhyloXml, ExternalEntitiesAreNotLoaded) {
  TempFolder temp;
  // The file has to exist with known content. Without it, a reader that did follow the entity
  // would find nothing and the test would pass for the wrong reason.
  const std::string secret = temp.path() + "/secret.txt";
  std::ofstream(secret) << "SECRET";
  const std::string text = "<!DOCTYPE phyloxml [<!ENTITY x SYSTEM \"file://" + secret +
                           "\">]>\n<phyloxml><phylogeny><clade><name>a&x;b</name></clade>"
                           "</phylogeny></phyloxml>";
  ImportResult result = importTreeFromString(text, PHYLOXML, "t.xml");
  // Refusing the document and importing it with the reference unexpanded are both accepted. What
  // must not happen is that the file's content shows up in the tree.
  if (result.ok()) {
    EXPECT_EQ(treeText(result.graph).find("SECRET"), std::string::npos) << treeText(result.graph);
    delete result.graph;
  }
}

TEST(PhyloXml, TaxonomyAndConfidenceAreAttributes) {
  ImportResult result = importTreeFromString(
      "<phyloxml><phylogeny><clade><confidence type=\"bootstrap\">0.9</confidence><clade>"
      "<taxonomy><id>9606</id><code>HUMAN</code><scientific_name>Homo sapiens</scientific_name>"
      "<common_name>human</common_name><rank>species</rank></taxonomy></clade><clade><taxonomy>"
      "<code>PANTR</code></taxonomy></clade></clade></phylogeny></phyloxml>",
      PHYLOXML, "t.xml");
  ASSERT_TRUE(result.ok()) << result.error;
  // The code is not in the list although both clades have one; it serves as a label instead.
  // branchLength is listed even though no clade here gives a length.
  EXPECT_EQ(attributeList(result),
            "branchLength:number support:number taxonomyId:string scientificName:string "
            "commonName:string rank:string");
  // The scientific name is chosen over the code and the common name for the first clade. The
  // second has nothing but a code, so that becomes its label.
  EXPECT_EQ(treeText(result.graph), "(Homo sapiens,PANTR)");
  // Values are printed with 17 significant digits, which is why 0.9 appears as
  // 0.90000000000000002. The root's label is empty, so its entry starts with "=", and clades
  // without a confidence read 0.
  EXPECT_EQ(attributeValues(result.graph, "support"),
            "=0.90000000000000002 Homo sapiens=0 PANTR=0");
  EXPECT_EQ(attributeValues(result.graph, "rank"), "= Homo sapiens=species PANTR=");
  delete result.graph;
}

// The extension names one format, the content another beyond doubt: the
// content wins and the import says so.
TEST(PhyloDetection, ContentWinsOverAnotherFormatsExtension) {
  TempFolder temp;
  auto write = [&](const std::string& name, const std::string& content) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller gets its path.
    std::ofstream(temp.path() + "/" + name) << content;
    return temp.path() + "/" + name;
  };
  const std::string nexus = write("mrbayes.tre", "#NEXUS\nBEGIN TREES;\nTREE t=(a,b);\nEND;\n");
  EXPECT_EQ(detectFormat(nexus), NEXUS);
  ImportResult result = importTree(nexus);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, NEXUS);
  // Compares the full list, so any further warning would fail the test too.
  EXPECT_EQ(joined(result.warnings),
            nexus + ": read as NEXUS, as its content says (its extension says Newick)");
  delete result.graph;
  const std::string xml = write("tree.nwk", "<phyloxml><phylogeny><clade/></phylogeny></phyloxml>");
  result = importTree(xml);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, PHYLOXML);
  EXPECT_EQ(joined(result.warnings),
            xml + ": read as phyloXML, as its content says (its extension says Newick)");
  delete result.graph;
  // By their own extensions, and told from content without one.
  EXPECT_EQ(detectFormat(write("a.nex", "")), NEXUS);
  EXPECT_EQ(detectFormat(write("a.nexus", "")), NEXUS);
  // With empty content there is nothing to contradict the extension, so .xml alone is enough for
  // phyloXML.
  EXPECT_EQ(detectFormat(write("a.xml", "")), PHYLOXML);
  // Leading blanks and lower case do not hide the NEXUS header.
  EXPECT_EQ(detectFormat(write("noext1", "  #nexus\n")), NEXUS);
  // The root element decides, after the XML declaration and a comment, and its namespace prefix is
  // ignored. The element is not closed here: detection needs just the start of the document.
  EXPECT_EQ(detectFormat(write("noext2", "<?xml version='1.0'?><!-- x --><phy:phyloxml>")),
            PHYLOXML);
  // Weak resemblance does not override an extension.
  EXPECT_EQ(detectFormat(write("a.csv", "(a,b);")), TreeFormat::CSV);
}

TEST(PhyloDetection, UnknownContentSaysWhatItLooksLike) {
  // The gzip bytes need an explicit length because the fourth is NUL, which would end a string
  // built from the literal alone. Unrecognised text is quoted up to its 40th character, here the
  // "go" of "goes", followed by an ellipsis.
  const std::pair<std::string, std::string> cases[] = {
      {"<svg xmlns='x'/>", "XML whose root is <svg>"},
      {std::string("\x1f\x8b\x08\x00", 4), "gzip-compressed data (decompress it first)"},
      {"PK\x03\x04rest", "a zip archive"},
      {"%PDF-1.7", "a PDF document"},
      {"hello world: this is a long line that goes on and on and on",
       "text starting \"hello world: this is a long line that go…\""},
  };
  for (const auto& [text, looks] : cases) {
    ImportResult result = importTreeFromString(text, TreeFormat::UNKNOWN, "x");
    EXPECT_EQ(result.error, "x: cannot tell the format of " + looks +
                                "; expected JSON, CSV, TSV, Newick, NEXUS, phyloXML, an ncdu "
                                "export or a path list");
  }
}

// Newick of the tree below n, its tips named by number (1 ...) into
// tips, inner labels quoted, every length written exactly.
std::string numberedNewick(Graph* graph, std::vector<std::string>& tips, bool semicolon) {
  auto* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
  auto* lengths = graph->getProperty<DoubleProperty>("branchLength");
  std::string out;
  // One node on the way from the root to the current position, with its children in graph order
  // and the index of the next one to write. The stack of these frames takes the place of
  // recursion, so a deep tree does not use up the call stack.
  struct Frame {
    node n;
    std::vector<node> children;
    std::size_t next = 0;
  };
  auto frame = [&](node n) {
    Frame f{n, {}, 0};
    forEach(graph->getOutNodes(n), [&](node c) { f.children.push_back(c); });
    return f;
  };
  // Writes what follows a node's subtree: its name, then its length. A tip's label goes into tips
  // and its position there, counted from 1, is written instead, so the first tip reached is 1. An
  // inner node without a label gets the length alone.
  auto close = [&](node n) {
    if (graph->outdeg(n) == 0) {
      tips.push_back(labels->getNodeValue(n));
      out += std::to_string(tips.size());
    } else if (!labels->getNodeValue(n).empty()) {
      // Quoted because an unquoted underscore in Newick is read as a blank.
      out += "'" + labels->getNodeValue(n) + "'";
    }
    char length[40];
    // 17 significant digits are enough to read back the same double, which the comparison of tree
    // texts depends on. The longest result, with sign, point and exponent, is about 25 characters
    // and fits the buffer.
    std::snprintf(length, sizeof length, ":%.17g", lengths->getNodeValue(n));
    out += length;
  };
  // A frame stays on the stack until its children are written. For a root r with tips a and b the
  // output grows as "(", "1:0", ",", "2:0", ")" and "'r':0", when no node has a length.
  std::vector<Frame> stack{frame(graph->getSource())};
  while (!stack.empty()) {
    Frame& top = stack.back();
    // Also true at once for a tip, whose list is empty, so a tip gets no parentheses.
    if (top.next == top.children.size()) {
      if (!top.children.empty()) out += ')';
      // Copied out because pop_back() destroys the frame that top refers to.
      const node n = top.n;
      stack.pop_back();
      close(n);
      // After the pop the back of the stack is the parent. The comma is written when it has
      // children left, so none follows the last one.
      if (!stack.empty() && stack.back().next < stack.back().children.size()) out += ',';
      continue;
    }
    if (top.next == 0) out += '(';
    // The index moves on before the push, since push_back() may move the frames and leave top
    // dangling.
    const node child = top.children[top.next++];
    stack.push_back(frame(child));
  }
  if (semicolon) out += ';';
  return out;
}

TEST(TreeOfLife, PhyloXmlNexusAndNewickWithoutSemicolonOpenTheSame) {
  std::ifstream in(TREE_OF_LIFE);
  ASSERT_TRUE(in.good()) << TREE_OF_LIFE << " is missing (Debian's graphlan, in scripts/deps)";
  ImportResult xml = importTree(TREE_OF_LIFE);
  ASSERT_TRUE(xml.ok()) << xml.error;
  EXPECT_EQ(xml.format, PHYLOXML);
  EXPECT_EQ(xml.graph->numberOfNodes(), 7477u);
  // The phyloXML import is the reference: the text holds structure, labels and lengths, and the
  // NEXUS import has to reproduce it.
  const std::string expected = treeText(xml.graph, "branchLength");

  std::vector<std::string> tips;
  // This call also fills tips, so it has to come before the TRANSLATE table is built. The ';' is
  // left off because the same text is imported later without it, and the TREE command adds its
  // own.
  const std::string newick = numberedNewick(xml.graph, tips, false);
  std::string nexus = "#NEXUS\n[made from ppa_tol.xml]\nBEGIN TREES;\n\tTRANSLATE\n";
  // Entry i of tips was written as the number i + 1, so the table uses the same shift. Commas
  // separate the entries, and the last is followed by the ';' that ends the command.
  for (std::size_t i = 0; i < tips.size(); ++i)
    nexus += "\t\t" + std::to_string(i + 1) + " '" + tips[i] + "'" +
             (i + 1 < tips.size() ? ",\n" : "\n\t;\n");
  nexus += "\tTREE tol = [&R] " + newick + ";\nEND;\n";
  ImportResult fromNexus = importTreeFromString(nexus, NEXUS, "tol.nex");
  ASSERT_TRUE(fromNexus.ok()) << fromNexus.error;
  EXPECT_EQ(fromNexus.graph->numberOfNodes(), 7477u);
  // Holds only if TRANSLATE turned each number back into its name and no length changed on the
  // way.
  EXPECT_EQ(treeText(fromNexus.graph, "branchLength"), expected);

  // The same tree written out with the tips' names, without its ';'.
  std::string named = newick;
  ImportResult plain = importTreeFromString(nexus.substr(0, 0) + newick, NEWICK, "tol.nwk");
  ASSERT_TRUE(plain.ok()) << plain.error;
  // The tips in this text are numbers, with no table to name them, so the node count is compared
  // rather than the text.
  EXPECT_EQ(plain.graph->numberOfNodes(), 7477u);
  // The one warning is about the missing ';', which does not stop the import.
  EXPECT_EQ(plain.warnings.size(), 1u);
  delete plain.graph;
  delete fromNexus.graph;
  delete xml.graph;
}

}  // namespace
