// The label candidates of a frame, without GL: every node in view that has
// room and text, a readable label apart along its row, weighed by its
// subtree, the heaviest kept over the cap.
#include <gtest/gtest.h>

#include <vornis/GlGraphRenderingParameters.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <map>
#include <random>
#include <string>

#include "LabelCandidates.h"
#include "PartsFixture.h"

using namespace vornis;
using namespace vornis::testsupport;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;

struct Labelled {
  std::mt19937 random{8};
  // The tree is drawn from random while d is being initialised, so random has to stay declared
  // above it.
  IndexedDrawing d{tidyTree(4000, random), 1.f};
  GlGraphRenderingParameters parameters;
  LabelCandidates candidates;

  Labelled() {
    auto* labels = d.graph->getProperty<StringProperty>(names::VIEW_LABEL);
    // Each text holds its node's index, so a label attached to the wrong node shows up when the
    // texts are compared.
    for (std::size_t i = 0; i < d.nodes.size(); ++i)
      labels->setNodeValue(d.nodes[i], i % 10 == 3 ? "" : "node " + std::to_string(i));
  }
  AxisMapping mapping(const BoundingBox& view) const {
    return WindowMapping(cameraOn(view, WIDTH, HEIGHT)).axes();
  }
  const std::vector<GlLabelBoard::Candidate>& collect(const AxisMapping& m, bool overlay) {
    return candidates.collect(d.index, *d.data, parameters, m, overlay);
  }
};

// Subtree sizes of the tree, by node index.
std::vector<double> subtreeSizes(const Drawing& drawing, std::size_t count) {
  std::vector<double> size(count, 1.0);
  // Runs from the last node down to 1 and relies on each parent having a lower index than its
  // children: a size is then complete before it is added to the parent's. With parents -1, 0, 1
  // the sizes become 3, 2, 1.
  for (std::size_t i = count; i-- > 1;) size[drawing.parents[i]] += size[i];
  return size;
}

TEST(LabelCandidates, EveryNodeInViewWithRoomAndTextIsOne) {
  Labelled l;
  const LevelIndex& index = l.d.index;
  // Nodes 2 units apart at 12 pixels a unit: each has room for a line.
  // Around the middle of the row with most nodes.
  const LevelIndex::Row& widest = *std::max_element(
      index.rows.begin(), index.rows.end(),
      [](const auto& a, const auto& b) { return a.last - a.first < b.last - b.first; });
  const float x = index.rowX[(widest.first + widest.last) / 2];
  // 800 / 24 units on each side of x put 66.7 units across 800 pixels, and the height works out to
  // the same 12 pixels a unit.
  const AxisMapping m =
      l.mapping(BoundingBox(Coord(x - WIDTH / 24.f, widest.y - HEIGHT / 24.f, 0),
                            Coord(x + WIDTH / 24.f, widest.y + HEIGHT / 24.f, 0)));
  const auto& got = l.collect(m, false);
  // The map points into the vector behind got, so collect must not run again until the checks
  // below are done.
  std::map<unsigned int, const GlLabelBoard::Candidate*> byId;
  for (const auto& c : got) EXPECT_TRUE(byId.emplace(c.id, &c).second) << "twice: " << c.id;
  const auto* labels = l.d.graph->getProperty<StringProperty>(names::VIEW_LABEL);
  // The same seed and node count as in Labelled give the same tree again, this time with its
  // parents at hand. Change them in both places or the sizes belong to another tree.
  std::mt19937 again(8);
  const std::vector<double> sizes = subtreeSizes(tidyTree(4000, again), l.d.nodes.size());
  std::size_t expected = 0;
  for (const LevelIndex::Row& row : index.rows) {
    const double y = row.y * m.sy + m.ty;
    for (unsigned int k = row.first; k < row.last; ++k) {
      const double wx = index.rowX[k] * m.sx + m.tx;
      const unsigned int id = index.nodes.ids.idOf(index.rowOrder[k]);
      // A node is 12 pixels wide here, so one centred up to 6 pixels outside the window still
      // reaches it: at wx = -5 its box spans -11 to 1.
      const bool inView = wx >= -6 && wx <= WIDTH + 6 && y >= -6 && y <= HEIGHT + 6;
      const bool text = !labels->getNodeValue(node(id)).empty();
      const auto found = byId.find(id);
      // Checked before the skip below, so that it also covers textless nodes out of view.
      if (!text) EXPECT_TRUE(found == byId.end()) << "no text, yet a candidate: " << id;
      if (!inView || !text) continue;
      ++expected;
      ASSERT_TRUE(found != byId.end()) << "node " << id << " at " << wx << ", " << y;
      const GlLabelBoard::Candidate& c = *found->second;
      EXPECT_EQ(c.text, labels->getNodeValue(node(id)));
      EXPECT_EQ(c.weight, sizes[id]);
      EXPECT_EQ(c.above, sizes[id] > 1.0);
      EXPECT_NEAR((c.left + c.right) / 2.0, wx, 0.01);
      EXPECT_NEAR(c.top - c.bottom, 12.0, 0.01);
    }
  }
  // Ids are unique and each expected node was found, so equal counts rule out extra candidates,
  // such as nodes out of view.
  EXPECT_EQ(got.size(), expected);
  EXPECT_GT(expected, 15u);
}

TEST(LabelCandidates, CrowdedRowsGiveCandidatesAReadableLabelOrAPixelApart) {
  Labelled l;
  const LevelIndex& index = l.d.index;
  // Far above the 4000 nodes, so the cap removes nothing and only the spacing thins the rows.
  l.parameters.setMaxLabelsPerFrame(100000);
  // The whole tree: nodes far less than a pixel apart on the lower rows.
  const AxisMapping m = l.mapping(index.box);
  for (bool overlay : {false, true}) {
    std::map<int, std::vector<double>> rows;
    for (const auto& c : l.collect(m, overlay)) rows[c.row].push_back((c.left + c.right) / 2.0);
    ASSERT_FALSE(rows.empty());
    const double apart = overlay ? 1.0 : GlLabelBoard::MIN_PIXELS;
    for (auto& [row, xs] : rows) {
      // The gaps are taken between neighbours in x, whatever order the candidates came in.
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 1; i < xs.size(); ++i)
        EXPECT_GE(xs[i] - xs[i - 1], apart - 1e-3) << "row " << row << (overlay ? " overlay" : "");
    }
  }
}

TEST(LabelCandidates, NodesWithRoomInsideButCloseAreALabelApart) {
  // Nodes 20 pixels high and wide, 5 pixels apart: each could hold a label.
  Drawing row;
  row.parents.assign(200, 0);
  row.parents[0] = -1;
  // The root sits 10 units above the others, which form one row a unit apart.
  for (int i = 0; i < 200; ++i) row.position.push_back(Coord(float(i), i == 0 ? 10.f : 0.f, 0.f));
  IndexedDrawing d(row, 4.f);
  auto* labels = d.graph->getProperty<StringProperty>(names::VIEW_LABEL);
  labels->setAllNodeValue("a label");
  GlGraphRenderingParameters parameters;
  LabelCandidates candidates;
  // 160 by 120 units over 800 by 600 pixels is 5 pixels a unit both ways, so a node of size 4
  // covers 20 pixels.
  const AxisMapping m =
      WindowMapping(cameraOn(BoundingBox(Coord(20, -60, 0), Coord(180, 60, 0)), WIDTH, HEIGHT))
          .axes();
  ASSERT_NEAR(m.sx, 5.0, 1e-6);
  std::vector<double> xs;
  for (const auto& c : candidates.collect(d.index, *d.data, parameters, m, false))
    if (c.id != 0) xs.push_back((c.left + c.right) / 2.0);
  std::sort(xs.begin(), xs.end());
  // About 160 nodes are in view, and one in three leaves some 53.
  ASSERT_GT(xs.size(), 50u);
  for (std::size_t i = 1; i < xs.size(); ++i)
    EXPECT_NEAR(xs[i] - xs[i - 1], 15.0, 1e-3);  // 3 nodes
}

TEST(LabelCandidates, OverTheCapTheHeaviestAreKept) {
  Labelled l;
  const AxisMapping m = l.mapping(l.d.index.box);
  l.parameters.setMaxLabelsPerFrame(100000);
  std::vector<double> all;
  for (const auto& c : l.collect(m, true)) all.push_back(c.weight);
  ASSERT_GT(all.size(), 20u);
  // Sorting through reverse iterators puts the heaviest first.
  std::sort(all.rbegin(), all.rend());
  l.parameters.setMaxLabelsPerFrame(12);
  std::vector<double> kept;
  for (const auto& c : l.collect(m, true)) kept.push_back(c.weight);
  std::sort(kept.rbegin(), kept.rend());
  // Weights are compared rather than ids, since nodes of equal weight at the cut may be kept in
  // either's place.
  EXPECT_EQ(kept, std::vector<double>(all.begin(), all.begin() + 12));
}

TEST(LabelCandidates, WithoutAnyTextThereAreNone) {
  Labelled l;
  l.d.graph->getProperty<StringProperty>(names::VIEW_LABEL)->setAllNodeValue("");
  // The overlay asks for the smaller spacing, so crowding is the less likely reason for an empty
  // result.
  EXPECT_TRUE(l.collect(l.mapping(l.d.index.box), true).empty());
}

}  // namespace
