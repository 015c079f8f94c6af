// The names shown for unnamed clades, and the depths of a phylogram.
#include <gtest/gtest.h>

#include <vornis/BooleanProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/PhylogramLayout.h>
#include <vornis/StringProperty.h>
#include <vornis/TidyTreeLayout.h>
#include <vornis/internal/CladeNames.h>
#include <vornis/internal/TreeImporter.h>
#include <cmath>
#include <memory>

using namespace vornis;

namespace {

std::unique_ptr<Graph> newick(const std::string& text) {
  ImportResult result = importTreeFromString(text, TreeFormat::NEWICK, "t.nwk");
  EXPECT_TRUE(result.ok()) << result.error;
  return std::unique_ptr<Graph>(result.graph);
}

std::string label(Graph* g, unsigned id) {
  return g->getProperty<StringProperty>(names::VIEW_LABEL)->getNodeValue(node(id));
}

TEST(CladeNames, NameReadsFirstAndLastTipAndCount) {
  EXPECT_EQ(CladeNames::name("Homo", "Pan", 12), "Homo \u2026 Pan, 12 tips");
  EXPECT_EQ(CladeNames::name("Homo", "Homo", 1), "Homo, 1 tip");
  EXPECT_EQ(CladeNames::name("", "Pan", 3737), "Pan, 3,737 tips");
  EXPECT_EQ(CladeNames::name("", "", 1234567), "1,234,567 tips");
}

TEST(CladeNames, NamesTheUnnamedInnerNodesOnly) {
  // Preorder ids: 0 root, 1 (a,b), 2 a, 3 b, 4 "named" (c,d), 5 c, 6 d, 7 e.
  std::unique_ptr<Graph> g = newick("((a,b),(c,d)named,e);");
  EXPECT_EQ(CladeNames::apply(g.get(), false), 2u);
  EXPECT_EQ(label(g.get(), 0), "a \u2026 e, 5 tips");
  EXPECT_EQ(label(g.get(), 1), "a \u2026 b, 2 tips");
  EXPECT_EQ(label(g.get(), 4), "named");
  EXPECT_EQ(label(g.get(), 2), "a");
  auto* marks = g->getProperty<BooleanProperty>(names::VIEW_CLADE_NAME);
  EXPECT_TRUE(marks->getNodeValue(node(0)));
  EXPECT_FALSE(marks->getNodeValue(node(4)));
  EXPECT_FALSE(marks->getNodeValue(node(2)));
  // The one unnamed inner node comes last in id order.
  std::unique_ptr<Graph> late = newick("((a,b)x,(c,d))y;");
  EXPECT_EQ(CladeNames::apply(late.get(), false), 1u);
  EXPECT_EQ(label(late.get(), 4), "c \u2026 d, 2 tips");
  EXPECT_EQ(label(late.get(), 0), "y");
  // Every node named: nothing changes, no marks.
  std::unique_ptr<Graph> named = newick("((a,b)x,(c,d)z)y;");
  EXPECT_EQ(CladeNames::apply(named.get(), false), 0u);
  EXPECT_FALSE(named->existProperty(names::VIEW_CLADE_NAME));
}

TEST(CladeNames, SupportValuesAreNoNamesWhenAsked) {
  std::unique_ptr<Graph> kept = newick("((a,b)95,(c,d)virus);");
  CladeNames::apply(kept.get(), false);
  EXPECT_EQ(label(kept.get(), 1), "95");
  std::unique_ptr<Graph> named = newick("((a,b)95,(c,d)virus);");
  CladeNames::apply(named.get(), true);
  EXPECT_EQ(label(named.get(), 1), "a \u2026 b, 2 tips");
  EXPECT_EQ(label(named.get(), 4), "virus");
}

TEST(CladeNames, DeepChainsAndNonTreesAreSafe) {
  // A chain of 200,000 single children: no recursion.
  std::string deep(200000, '(');
  deep += "leaf";
  deep += std::string(200000, ')') + ";";
  std::unique_ptr<Graph> g = newick(deep);
  EXPECT_EQ(CladeNames::apply(g.get(), false), 200000u);
  EXPECT_EQ(label(g.get(), 0), "leaf, 1 tip");
  // Two parents of one node: no tree, nothing named.
  std::unique_ptr<Graph> dag = newick("((a,b),c);");
  dag->addEdge(node(4), node(2));
  EXPECT_EQ(CladeNames::apply(dag.get(), false), 0u);
  EXPECT_EQ(label(dag.get(), 0), "");
}

// Each node's depth is its path length from the root, in one scale.
TEST(PhylogramLayout, DepthIsTheCumulativeBranchLength) {
  std::unique_ptr<Graph> g = newick("((a:1,b:2.5)c:0.5,d:3,(e:-1)f:0.25)r;");
  TidyTreeLayout tidy;
  ASSERT_TRUE(tidy.setGraph(g.get()));
  ASSERT_TRUE(tidy.compute());
  auto* lengths = g->getProperty<DoubleProperty>("branchLength");
  PhylogramLayout phylogram;
  phylogram.compute(tidy, lengths, false);
  ASSERT_TRUE(phylogram.hasLengths());
  // Preorder ids: r 0, c 1, a 2, b 3, d 4, f 5, e 6 (a negative length counts as 0).
  const double expected[] = {0, 0.5, 1.5, 3.0, 3.0, 0.25, 0.25};
  for (unsigned i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(phylogram.lengthOf(i), expected[i]) << i;
    EXPECT_NEAR(phylogram.yOf(i), -expected[i] * phylogram.scale(), 1e-12) << i;
  }
  EXPECT_DOUBLE_EQ(phylogram.longest(), 3.0);
  // The longest path spans the tidy layout's levels.
  EXPECT_NEAR(phylogram.longest() * phylogram.scale(), -tidy.yOf(2), 1e-9);

  PhylogramLayout aligned;
  aligned.compute(tidy, lengths, true);
  for (unsigned tip : {2u, 3u, 4u, 6u}) EXPECT_DOUBLE_EQ(aligned.lengthOf(tip), 3.0) << tip;
  EXPECT_DOUBLE_EQ(aligned.lengthOf(1), 0.5);
}

TEST(PhylogramLayout, WithoutLengthsTheTidyDepthsStay) {
  std::unique_ptr<Graph> g = newick("((a,b),c);");
  TidyTreeLayout tidy;
  ASSERT_TRUE(tidy.setGraph(g.get()));
  ASSERT_TRUE(tidy.compute());
  PhylogramLayout phylogram;
  phylogram.compute(tidy, nullptr, false);
  EXPECT_FALSE(phylogram.hasLengths());
  EXPECT_EQ(phylogram.scale(), 0.0);
  for (unsigned i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(phylogram.yOf(i), tidy.yOf(i)) << i;
}

// Each tip a column of its own, in child order, TIP_SPACING apart; an
// inner node midway between its first and last child, whatever the depths.
TEST(PhylogramLayout, TipsHaveColumnsAndInnerNodesSitMidway) {
  const struct {
    const char* newick;
    std::vector<double> columns;  // by preorder id, in tip spacings
  } cases[] = {
      {"((a:1,b:2.5)c:0.5,d:3,(e:-1)f:0.25)r;", {1.75, 0.5, 0, 1, 2, 3, 3}},
      {"(((a,b),c),d);", {2.125, 1.25, 0.5, 0, 1, 2, 3}},
      {"(a:0,(b:0,c:0):0);", {0.75, 0, 1.5, 1, 2}},  // no lengths: tidy depths
      {"x;", {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newick);
    std::unique_ptr<Graph> g = newick(c.newick);
    TidyTreeLayout tidy;
    ASSERT_TRUE(tidy.setGraph(g.get()));
    ASSERT_TRUE(tidy.compute());
    for (bool aligned : {false, true}) {
      PhylogramLayout phylogram;
      phylogram.compute(tidy, g->getProperty<DoubleProperty>("branchLength"), aligned);
      ASSERT_EQ(tidy.numberOfNodes(), c.columns.size());
      for (unsigned i = 0; i < c.columns.size(); ++i)
        EXPECT_DOUBLE_EQ(phylogram.xOf(i), c.columns[i] * PhylogramLayout::TIP_SPACING) << i;
    }
  }
}

}  // namespace
