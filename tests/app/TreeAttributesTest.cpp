// What the viewer makes of a tree's attributes, on trees built here as the
// importers build them: the figures of the status bar and the tooltip, the
// totals, the weight, the children's order and the colours.
#include <gtest/gtest.h>

#include <vornis/BooleanProperty.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>

#include "ChildSorting.h"
#include "NodeColoring.h"
#include "NodeSummary.h"
#include "TestTrees.h"
#include "TreeAttributes.h"
#include "TreeIndex.h"

namespace vornis {
namespace {

// Checks what the viewer derives from attribute values, on small trees whose properties are filled
// in here. A test builds a Tree, indexes it with TreeIndex, and hands the graph, the declared
// attributes, the weight and the index's totals to TreeAttributes; NodeSummary, ChildSorting and
// NodeColoring then work from that object. Sorting reorders the children in the graph itself and
// colouring writes its colour property, so the results are read back from the graph. Nodes have to
// be in place before the index is built, while values may change later. The fixture fixes the time
// zone, on which the expected dates depend.
constexpr double NOV_2_2026 = 1793577600;  // 2026-11-02 00:00 UTC

// Gives the children in the graph's current order, which is what ChildSorting::apply changes, so
// comparing the list checks a sort.
std::vector<std::string> childLabels(const TreeIndex& tree, const Graph& g, node n) {
  std::vector<std::string> labels;
  forEach(g.getOutNodes(n), [&](node c) { labels.push_back(tree.label(c)); });
  return labels;
}

// A tree with its labels and the attributes an importer declares.
struct Tree {
  std::unique_ptr<Graph> graph;
  // In the order of the parent list the tree is built from: nodes[i] belongs to entry i of that
  // list and of the value arrays.
  std::vector<node> nodes;
  std::vector<TreeAttribute> declared;
  std::string weight;
  StringProperty* label() { return graph->getProperty<StringProperty>(names::VIEW_LABEL); }
};

// proj/ (a folder as the folder importer gives it)
//   src/  a.c 700 B, b.c 100 B     docs/  readme 2,000,000 B     empty/
Tree folder() {
  Tree t;
  // Each entry is the index of the node's parent, and -1 marks the root: entries 2 and 3 hang
  // under 1 (src), entry 5 under 4 (docs).
  t.graph = testsupport::treeFromParents({-1, 0, 1, 1, 0, 4, 0}, &t.nodes);
  const char* names[] = {"proj", "src", "a.c", "b.c", "docs", "readme", "empty"};
  // Folders already hold the sum of what is below them: src has 800 = 700 + 100, proj 2,000,800 =
  // 800 + 2,000,000 + 0.
  const double size[] = {2000800, 800, 700, 100, 2000000, 2000000, 0};
  const double files[] = {3, 2, 1, 1, 1, 1, 0};
  const double modified[] = {
      NOV_2_2026 + 5, NOV_2_2026, NOV_2_2026 - 86400, NOV_2_2026, NOV_2_2026 + 5,
      NOV_2_2026 + 5, 0};
  const char* kind[] = {"folder", "folder", "file", "file", "folder", "file", "folder"};
  auto* sizes = t.graph->getProperty<DoubleProperty>("size");
  auto* usage = t.graph->getProperty<DoubleProperty>("diskUsage");
  auto* counts = t.graph->getProperty<DoubleProperty>("files");
  auto* times = t.graph->getProperty<DoubleProperty>("modified");
  auto* kinds = t.graph->getProperty<StringProperty>("kind");
  for (std::size_t i = 0; i < t.nodes.size(); ++i) {
    t.label()->setNodeValue(t.nodes[i], names[i]);
    sizes->setNodeValue(t.nodes[i], size[i]);
    // Rounded up to whole blocks of 4096 bytes: 800 B takes 4096, while an empty folder stays at
    // 0.
    usage->setNodeValue(t.nodes[i], 4096 * std::ceil(size[i] / 4096));
    counts->setNodeValue(t.nodes[i], files[i]);
    times->setNodeValue(t.nodes[i], modified[i]);
    kinds->setNodeValue(t.nodes[i], kind[i]);
  }
  // The flag is true for the three figures that are given for folders as well as files, and false
  // for the date and the kind, which do not add up.
  t.declared = {{"size", AttributeType::NUMBER, true},
                {"diskUsage", AttributeType::NUMBER, true},
                {"files", AttributeType::NUMBER, true},
                {"modified", AttributeType::NUMBER, false},
                {"kind", AttributeType::STRING, false}};
  t.weight = "size";
  return t;
}

// budget -> Sales (EU) -> {North 500, South 750}; Research (US) 250, as a CSV
// gives it: amounts on the leaves only.
Tree budget() {
  Tree t;
  t.graph = testsupport::treeFromParents({-1, 0, 1, 1, 0}, &t.nodes);
  const char* names[] = {"budget", "Sales", "North", "South", "Research"};
  // Zero on the inner nodes, so a figure of 1,250 for Sales can come only from summing 500 and
  // 750.
  const double amount[] = {0, 0, 500, 750, 250};
  const char* region[] = {"", "EU", "EU", "EU", "US"};
  auto* amounts = t.graph->getProperty<DoubleProperty>("amount");
  auto* regions = t.graph->getProperty<StringProperty>("region");
  auto* active = t.graph->getProperty<BooleanProperty>("active");
  for (std::size_t i = 0; i < t.nodes.size(); ++i) {
    t.label()->setNodeValue(t.nodes[i], names[i]);
    amounts->setNodeValue(t.nodes[i], amount[i]);
    regions->setNodeValue(t.nodes[i], region[i]);
    // Only Research, the last node, is inactive.
    active->setNodeValue(t.nodes[i], i != 4);
  }
  // The weight stays empty here; the tests that need one set it themselves and so see the
  // behaviour before and after.
  t.declared = {{"amount", AttributeType::NUMBER, false},
                {"region", AttributeType::STRING, false},
                {"active", AttributeType::BOOLEAN, false}};
  return t;
}

class TreeAttributesTest : public ::testing::Test {
 protected:
  // Dates are written in local time, so without a fixed zone the expected days would depend on the
  // machine.
  void SetUp() override {
    const char* saved = std::getenv("TZ");
    previousTz = saved ? saved : "";
    hadTz = saved != nullptr;
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz)
      setenv("TZ", previousTz.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  std::string previousTz;
  // Tells a TZ that was set to an empty text from one that was not set; previousTz is empty in
  // both cases, but TearDown has to treat them differently.
  bool hadTz = false;
};

TEST_F(TreeAttributesTest, AFoldersEntryReadsAsDiskUsageBrowsersShowIt) {
  Tree t = folder();
  const TreeIndex tree(t.graph.get());
  const TreeAttributes attributes(t.graph.get(), t.declared, t.weight, tree.totals());
  // Asserted first because the wording below depends on it: other trees list their attributes by
  // name instead of reading "800 B in 2 files".
  ASSERT_TRUE(attributes.fileTree());
  const NodeSummary summary(tree, attributes);
  // 800 of 2,000,800 bytes is about 0.04 %, under the smallest share that is written out.
  EXPECT_EQ(summary.line(t.nodes[1]),
            "src — 800 B in 2 files, < 0.1 % of its parent, modified 2026-11-02");
  // 2,000,000 of 2,000,800 is 99.96 %, which stays at 99 because docs is not the whole of its
  // parent.
  EXPECT_EQ(summary.line(t.nodes[4]),
            "docs — 1.9 MiB in 1 file, 99 % of its parent, modified 2026-11-02");
  // 700 of 800 is 87.5 %, written as 88. A file's own count of 1 is not mentioned, unlike a
  // folder's.
  EXPECT_EQ(summary.line(t.nodes[2]), "a.c — 700 B, 88 % of its parent, modified 2026-11-01");
  // The root has no parent, so the share is left out.
  EXPECT_EQ(summary.line(t.nodes[0]), "proj — 1.9 MiB in 3 files, modified 2026-11-02");
  // A file count of 0 is left out, but a time of 0 is taken as a real date, the start of the
  // epoch.
  EXPECT_EQ(summary.line(t.nodes[6]), "empty — 0 B, 0 % of its parent, modified 1970-01-01");
  // The tooltip: the line, then every attribute in its unit.
  EXPECT_EQ(summary.details(t.nodes[1]),
            "src — 800 B in 2 files, < 0.1 % of its parent, modified 2026-11-02\n"
            "size: 800 B\ndiskUsage: 4.0 KiB\nfiles: 2\nmodified: 2026-11-02\nkind: folder\n"
            "2 children, 2 descendants");
  EXPECT_EQ(summary.line(node(999)), "") << "not a node of the tree";
}

TEST_F(TreeAttributesTest, OtherTreesGiveTheirWeightAttributesAndShape) {
  Tree t = budget();
  const TreeIndex tree(t.graph.get());
  TreeAttributes attributes(t.graph.get(), t.declared, "", tree.totals());
  const NodeSummary summary(tree, attributes);
  // With no weight there is neither a sum nor a share: Sales shows its own 0.
  EXPECT_EQ(summary.line(t.nodes[1]),
            "Sales — amount 0, region EU, active yes — 2 children, 2 descendants");
  std::string error;
  // The summary was made before this call and still shows the new weight below, so it must read
  // the attributes each time and not keep a copy.
  ASSERT_TRUE(attributes.setWeight("amount", error)) << error;
  // The weight is summed over the subtree; its share is of the parent's sum.
  EXPECT_EQ(attributes.total(t.nodes[1], *attributes.weight()), 1250);
  EXPECT_EQ(attributes.total(t.nodes[0], *attributes.weight()), 1500);
  // 1,250 of the parent's 1,500 is 83.3 %.
  EXPECT_EQ(summary.line(t.nodes[1]),
            "Sales — amount 1,250, 83 % of its parent, region EU, active yes — 2 children, 2 "
            "descendants");
  EXPECT_EQ(summary.line(t.nodes[0]),
            "budget — amount 1,500, active yes — 2 children, 4 descendants")
      << "an empty text is left out";
  // Numbers can be summed over a subtree even when declared without the flag; texts cannot.
  EXPECT_TRUE(attributes.additive(*attributes.find("amount")));
  EXPECT_FALSE(attributes.additive(*attributes.find("region")));
  // Totals follow edits of the values.
  t.graph->getProperty<DoubleProperty>("amount")->setNodeValue(t.nodes[2], 1500);
  // 1500 + 750 + 250, with no call in between to announce the edit.
  EXPECT_EQ(attributes.total(t.nodes[0], *attributes.weight()), 2500);
}

TEST_F(TreeAttributesTest, ABadWeightNamesItAndListsTheNumbers) {
  Tree t = budget();
  const TreeIndex tree(t.graph.get());
  TreeAttributes attributes(t.graph.get(), t.declared, "", tree.totals());
  std::string error;
  // An unknown name and an attribute of the wrong type give different messages, but both list only
  // the numeric attributes, the ones that could be used.
  EXPECT_FALSE(attributes.setWeight("size", error));
  EXPECT_EQ(error, "no attribute \"size\" to weigh nodes by; numeric attributes: amount");
  EXPECT_FALSE(attributes.setWeight("region", error));
  EXPECT_EQ(error,
            "the attribute \"region\" is not a number to weigh nodes by; numeric attributes: "
            "amount");
  EXPECT_EQ(attributes.weight(), nullptr) << "nothing changed";
  // All types in the order of their declaration, unlike the numeric list in the messages above.
  EXPECT_EQ(attributes.names(), "amount, region, active");
}

TEST_F(TreeAttributesTest, WithoutADeclarationTheGraphsOwnPropertiesAreTaken) {
  Tree t = budget();
  // Asking for a property is enough to create it, so these two lines add one the view owns and one
  // that counts as data.
  t.graph->getProperty<DoubleProperty>("viewSize2");  // the view's: left out
  t.graph->getProperty<DoubleProperty>("branchLength");
  const TreeIndex tree(t.graph.get());
  // An empty declaration makes the attributes come from the graph. The label property that
  // budget() fills is not among them either.
  const TreeAttributes attributes(t.graph.get(), {}, "", tree.totals());
  std::set<std::string> names;
  for (const auto& a : attributes.list()) names.insert(a.name);
  EXPECT_EQ(names, (std::set<std::string>{"amount", "region", "active", "branchLength"}));
  // A declared attribute whose property is missing or of another type is left out.
  const TreeAttributes declared(t.graph.get(),
                                {{"amount", AttributeType::STRING, false},
                                 {"missing", AttributeType::NUMBER, true},
                                 {"region", AttributeType::STRING, false}},
                                "", tree.totals());
  // Asserted, because the next line reads the first element. Only region has both a property and
  // the declared type: amount is declared as text but holds numbers.
  ASSERT_EQ(declared.list().size(), 1u);
  EXPECT_EQ(declared.list()[0].name, "region");
}

TEST_F(TreeAttributesTest, ChildrenSortByNameByValueAndBackStablyFromTheInputOrder) {
  Tree t = folder();
  // More children under src, with names that sort differently by text and by number.
  for (const char* name : {"file10", "File2", "file1", "b.c"}) {
    node n = t.graph->addNode();
    t.graph->addEdge(t.nodes[1], n);
    t.label()->setNodeValue(n, name);
  }
  // Built after the new nodes are added, so that the index knows them and their labels.
  const TreeIndex tree(t.graph.get());
  TreeAttributes attributes(t.graph.get(), t.declared, t.weight, tree.totals());
  Graph& g = *t.graph;
  std::string error;
  ASSERT_TRUE(ChildSorting::apply(&g, tree, attributes, "name", error)) << error;
  // Letter case is ignored and digits compare as numbers: File2 falls between file1 and file10.
  // Plain byte order would put File2 first and file10 before it could reach the end only by its
  // length.
  EXPECT_EQ(childLabels(tree, g, t.nodes[1]),
            (std::vector<std::string>{"a.c", "b.c", "b.c", "file1", "File2", "file10"}));
  EXPECT_EQ(childLabels(tree, g, t.nodes[0]), (std::vector<std::string>{"docs", "empty", "src"}));
  ASSERT_TRUE(ChildSorting::apply(&g, tree, attributes, "-name", error));
  // Descending, the two "b.c" keep their input order still.
  const std::vector<node> bcs = [&] {
    // Collected in the current child order, so that their ids show which of the two comes first.
    std::vector<node> found;
    forEach(g.getOutNodes(t.nodes[1]), [&](node c) {
      if (tree.label(c) == "b.c") found.push_back(c);
    });
    return found;
  }();
  ASSERT_EQ(bcs.size(), 2u);
  // The first b.c was made with the tree and has the lower id. Simply reversing the ascending
  // result would swap the two and fail here.
  EXPECT_LT(bcs[0].id, bcs[1].id);
  EXPECT_EQ(childLabels(tree, g, t.nodes[0]), (std::vector<std::string>{"src", "empty", "docs"}));
  // By size the order is 2,000,000, then 800, then 0.
  ASSERT_TRUE(ChildSorting::apply(&g, tree, attributes, "-size", error));
  EXPECT_EQ(childLabels(tree, g, t.nodes[0]), (std::vector<std::string>{"docs", "src", "empty"}));
  // The previous sort left docs in front of src. Getting src first again shows that ties fall back
  // to the input order and not to the order of the last sort.
  ASSERT_TRUE(ChildSorting::apply(&g, tree, attributes, "kind", error));
  EXPECT_EQ(childLabels(tree, g, t.nodes[0]), (std::vector<std::string>{"src", "docs", "empty"}))
      << "all folders: the input order";
  // The input order has to be remembered across sorts, as the earlier calls have already reordered
  // the graph's children several times.
  ASSERT_TRUE(ChildSorting::apply(&g, tree, attributes, "input", error));
  EXPECT_EQ(childLabels(tree, g, t.nodes[1]),
            (std::vector<std::string>{"a.c", "b.c", "file10", "File2", "file1", "b.c"}));
}

TEST_F(TreeAttributesTest, SortingByTheWeightUsesSubtreeTotalsAndPutsMissingValuesLast) {
  Tree t = budget();
  const TreeIndex tree(t.graph.get());
  TreeAttributes attributes(t.graph.get(), t.declared, "", tree.totals());
  std::string error;
  // While no weight is set, sorting compares each node's own value, not the sum below it.
  ASSERT_TRUE(ChildSorting::apply(t.graph.get(), tree, attributes, "amount", error));
  EXPECT_EQ(childLabels(tree, *t.graph, t.nodes[0]),
            (std::vector<std::string>{"Sales", "Research"}))
      << "own values: 0 before 250";
  // Making amount the weight changes what the same key compares: Sales now counts as 1,250 and
  // moves behind Research's 250.
  ASSERT_TRUE(attributes.setWeight("amount", error));
  ASSERT_TRUE(ChildSorting::apply(t.graph.get(), tree, attributes, "amount", error));
  EXPECT_EQ(childLabels(tree, *t.graph, t.nodes[0]),
            (std::vector<std::string>{"Research", "Sales"}))
      << "totals: 250 before 1,250";
  // A node without a value goes last either way (a weight's sum would take it as 0).
  ASSERT_TRUE(attributes.setWeight("", error));
  // NaN stands for a missing value. The weight is cleared first, since otherwise the sums would be
  // compared.
  t.graph->getProperty<DoubleProperty>("amount")->setNodeValue(t.nodes[4], std::nan(""));
  for (const char* key : {"amount", "-amount"}) {
    // Sales, with its own 0, comes first under both keys: the minus sign reverses the values but
    // does not bring the missing one to the front.
    ASSERT_TRUE(ChildSorting::apply(t.graph.get(), tree, attributes, key, error));
    EXPECT_EQ(childLabels(tree, *t.graph, t.nodes[0]),
              (std::vector<std::string>{"Sales", "Research"}))
        << key;
  }
  // Yes counts as more than no, so descending puts the active Sales before the inactive Research.
  ASSERT_TRUE(ChildSorting::apply(t.graph.get(), tree, attributes, "-active", error));
  EXPECT_EQ(childLabels(tree, *t.graph, t.nodes[0]),
            (std::vector<std::string>{"Sales", "Research"}));
  // The message quotes the key as it was given, minus sign included, and lists what would be
  // accepted.
  EXPECT_FALSE(ChildSorting::apply(t.graph.get(), tree, attributes, "-size", error));
  EXPECT_EQ(error,
            "cannot sort by \"-size\": no such attribute; sort by name, input or an attribute "
            "(amount, region, active), with - in front for descending");
}

TEST_F(TreeAttributesTest, NumbersOverThreeDecadesGetALogarithmicRampOfDistinctColours) {
  // A path of values 1, 2, 5, 10, ..., 5000: four decades.
  std::vector<int> parents = {-1};
  // Each node is the child of the one before it, which gives a path of twelve nodes, one for each
  // value.
  for (int i = 1; i < 12; ++i) parents.push_back(i - 1);
  Tree t;
  t.graph = testsupport::treeFromParents(parents, &t.nodes);
  auto* value = t.graph->getProperty<DoubleProperty>("value");
  const double values[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
  for (int i = 0; i < 12; ++i) value->setNodeValue(t.nodes[i], values[i]);
  auto* colour = t.graph->getProperty<ColorProperty>(names::VIEW_COLOR);
  // One colour for all nodes and a different one for node 3, so that clearing can be checked for
  // both the general colour and the exception.
  colour->setAllNodeValue(Color(1, 2, 3, 255));
  colour->setNodeValue(t.nodes[3], Color(9, 9, 9, 255));
  const TreeIndex tree(t.graph.get());
  const TreeAttributes attributes(t.graph.get(), {{"value", AttributeType::NUMBER, false}}, "",
                                  tree.totals());
  NodeColoring coloring;
  std::string error;
  ASSERT_TRUE(coloring.apply(t.graph.get(), attributes, "value", error)) << error;
  std::set<unsigned> fills;
  for (node n : t.nodes) {
    const Color c = colour->getNodeValue(n);
    // Red, green and blue are packed into one number so that a set can count distinct colours;
    // alpha is left out.
    fills.insert(unsigned(c.r) << 16 | unsigned(c.g) << 8 | c.b);
  }
  EXPECT_EQ(fills.size(), 12u) << "every step of a log scale its own colour";
  // The smallest and the largest value take the two ends of the ramp.
  EXPECT_EQ(colour->getNodeValue(t.nodes[0]), NodeColoring::sequential(0));
  EXPECT_EQ(colour->getNodeValue(t.nodes[11]), NodeColoring::sequential(1));
  // 100 sits halfway between 1 and 5000 on no linear scale: at log(100)/log(5000).
  EXPECT_EQ(colour->getNodeValue(t.nodes[6]),
            NodeColoring::sequential(std::log(100) / std::log(5000)));
  EXPECT_EQ(coloring.legend().title, "value");
  EXPECT_EQ(coloring.legend().low, "1");
  EXPECT_EQ(coloring.legend().high, "5,000");
  EXPECT_EQ(coloring.legend().note, "log scale");
  EXPECT_EQ(coloring.legend().ramp.size(), NodeColoring::RAMP_STEPS);
  // Narrow values: linear.
  for (int i = 0; i < 12; ++i) value->setNodeValue(t.nodes[i], 10 + i);
  // Applied again without clearing first. The values now run from 10 to 21, so node 6 with 16 lies
  // at (16 - 10) / (21 - 10) = 6/11.
  ASSERT_TRUE(coloring.apply(t.graph.get(), attributes, "value", error));
  EXPECT_EQ(coloring.legend().note, "");
  EXPECT_EQ(colour->getNodeValue(t.nodes[6]), NodeColoring::sequential(6.0 / 11));
  // Clearing brings the view's own colours back, the one set apart included.
  coloring.clear();
  // Two colourings came before the clear, so the second must not have saved the ramp of the first
  // as the view's own colours.
  EXPECT_EQ(colour->getNodeValue(t.nodes[0]), Color(1, 2, 3, 255));
  EXPECT_EQ(colour->getNodeValue(t.nodes[3]), Color(9, 9, 9, 255));
  EXPECT_EQ(coloring.legend().title, "");
  EXPECT_FALSE(coloring.apply(t.graph.get(), attributes, "weight", error));
  EXPECT_EQ(error, "no attribute \"weight\" to colour by; attributes: value");
}

TEST_F(TreeAttributesTest, TextsGetTheirTenMostFrequentValuesAColourAndTheRestGrey) {
  // A star: value k on k+1 leaves for k = 0..11 (78 leaves), and an empty one.
  std::vector<int> parents = {-1};
  // The root's text is empty too, so together with the last leaf two nodes have an empty text.
  std::vector<std::string> texts = {""};
  // Both lists grow together, so texts[i] stays the text of node i. Value vk occurs k + 1 times,
  // which gives every value a different frequency and the ranking no ties.
  for (int k = 0; k < 12; ++k)
    for (int j = 0; j <= k; ++j) parents.push_back(0), texts.push_back("v" + std::to_string(k));
  parents.push_back(0);
  texts.push_back("");
  Tree t;
  t.graph = testsupport::treeFromParents(parents, &t.nodes);
  auto* text = t.graph->getProperty<StringProperty>("type");
  for (std::size_t i = 0; i < texts.size(); ++i) text->setNodeValue(t.nodes[i], texts[i]);
  const TreeIndex tree(t.graph.get());
  const TreeAttributes attributes(t.graph.get(), {{"type", AttributeType::STRING, false}}, "",
                                  tree.totals());
  NodeColoring coloring;
  std::string error;
  ASSERT_TRUE(coloring.apply(t.graph.get(), attributes, "type", error)) << error;
  const auto& entries = coloring.legend().entries;
  // Ten values with a colour, one entry for the rest and one for the empty texts. Asserted, since
  // the lines below index up to 11.
  ASSERT_EQ(entries.size(), 12u);
  EXPECT_EQ(entries[0].text, "v11 (12)");
  // The tenth and last place: the counts run from 12 for v11 down to 3 for v2.
  EXPECT_EQ(entries[9].text, "v2 (3)");
  // The figure counts nodes, not values: two with v1 and one with v0.
  EXPECT_EQ(entries[10].text, "other (3)") << "v1 and v0";
  EXPECT_EQ(entries[11].text, "(empty) (2)");
  auto* colour = t.graph->getProperty<ColorProperty>(names::VIEW_COLOR);
  std::set<unsigned> named;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Color c = colour->getNodeValue(t.nodes[i]);
    // Empty texts have a colour of their own and are not mixed with the rare values, though there
    // are only two of them.
    if (texts[i] == "v0" || texts[i] == "v1")
      EXPECT_EQ(c, NodeColoring::other());
    else if (texts[i].empty())
      EXPECT_EQ(c, NodeColoring::emptyText());
    else
      named.insert(unsigned(c.r) << 16 | unsigned(c.g) << 8 | c.b);
  }
  // Ten distinct colours for ten values, so no two share one; the check below makes sure none of
  // them is the grey of the rest.
  EXPECT_EQ(named.size(), 10u);
  EXPECT_EQ(named.count(unsigned(NodeColoring::other().r) << 16 |
                        unsigned(NodeColoring::other().g) << 8 | NodeColoring::other().b),
            0u);
}

}  // namespace
}  // namespace vornis
