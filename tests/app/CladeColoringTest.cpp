// Tip colours carried up to the clades whose tips agree.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <memory>

#include "CladeColoring.h"
#include "TestTrees.h"

using namespace vornis;

namespace {

TEST(CladeColoring, CladesWhoseTipsAgreeTakeTheirColour) {
  // 0 (1 (2, 3), 4 (5, 6), 7 (8 (9, 10), 11)), 12 has a value of its own.
  std::vector<node> nodes;
  std::unique_ptr<Graph> g =
      testsupport::treeFromParents({-1, 0, 1, 1, 0, 4, 4, 0, 7, 8, 8, 7, 0}, &nodes);
  const Color none(215, 215, 215, 255), red(200, 0, 0, 255), blue(0, 0, 200, 255),
      own(0, 150, 0, 255);
  auto* colours = g->getProperty<ColorProperty>(names::VIEW_COLOR);
  colours->setAllNodeValue(none);
  for (int tip : {2, 3, 9, 10, 11}) colours->setNodeValue(nodes[tip], red);
  colours->setNodeValue(nodes[5], red);
  colours->setNodeValue(nodes[6], blue);
  colours->setNodeValue(nodes[12], own);
  EXPECT_EQ(CladeColoring::spread(g.get(), colours, none), 3u);
  EXPECT_EQ(colours->getNodeValue(nodes[1]), red);
  EXPECT_EQ(colours->getNodeValue(nodes[4]), none) << "red and blue tips disagree";
  EXPECT_EQ(colours->getNodeValue(nodes[8]), red);
  EXPECT_EQ(colours->getNodeValue(nodes[7]), red) << "nested agreement";
  EXPECT_EQ(colours->getNodeValue(nodes[0]), none);
  EXPECT_EQ(colours->getNodeValue(nodes[12]), own);
  // A tip without a value breaks the agreement.
  colours->setNodeValue(nodes[11], none);
  colours->setNodeValue(nodes[7], none);
  CladeColoring::spread(g.get(), colours, none);
  EXPECT_EQ(colours->getNodeValue(nodes[7]), none);
}

// The legend counts the nodes each colour paints after the spread; an
// entry left without nodes goes, one without a count stays as it is.
TEST(CladeColoring, TheLegendCountsWhatIsPainted) {
  std::vector<node> nodes;
  std::unique_ptr<Graph> g = testsupport::treeFromParents({-1, 0, 1, 1, 0}, &nodes);
  const Color none(215, 215, 215, 255), red(200, 0, 0, 255), blue(0, 0, 200, 255);
  auto* colours = g->getProperty<ColorProperty>(names::VIEW_COLOR);
  colours->setAllNodeValue(none);
  for (int tip : {2, 3, 4}) colours->setNodeValue(nodes[tip], red);
  GlLegend::Content legend;
  legend.entries = {{red, "a (b) (3)"}, {blue, "never (0)"}, {blue, "note"}, {none, "(empty) (2)"}};
  EXPECT_EQ(CladeColoring::spread(g.get(), colours, none), 2u);
  CladeColoring::recount(legend, g.get(), colours);
  ASSERT_EQ(legend.entries.size(), 2u);
  EXPECT_EQ(legend.entries[0].text, "a (b) (5)");
  EXPECT_EQ(legend.entries[1].text, "note");
}

}  // namespace
