// The mark buffers filled from collected frames, without GL: tiny marks of
// the usual fill become rectangles on the pixel grid covering exactly their
// pixels, other tiny marks keep their own colour (and a highlighted one its
// ring), large nodes get a fill and a border.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/Names.h>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "FrameCollector.h"
#include "MarkBuffers.h"
#include "PartsFixture.h"

using namespace vornis;
using namespace vornis::testsupport;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
const Color RED(255, 0, 0), GREEN(0, 200, 0), HIGHLIGHT(0, 255, 0);

struct Filled {
  AxisMapping m;
  FrameCollector collector;
  MarkBuffers buffers;

  Filled(const LevelIndex& index, const BoundingBox& view) {
    m = WindowMapping(cameraOn(view, WIDTH, HEIGHT)).axes();
    collector.collect(index, m, Viewport(0, 0, WIDTH, HEIGHT), true, true);
    buffers.fill(collector.frame(), index, m);
  }
  double windowX(float x) const { return x * m.sx + m.tx; }
  double windowY(float y) const { return y * m.sy + m.ty; }
};

// A tidy tree of 3000 nodes, every 7th green and node 100 highlighted (a
// green border where the others have black).
struct Mixed {
  std::mt19937 random{4};
  IndexedDrawing d{tidyTree(3000, random), 0.5f};
  Mixed() {
    auto* fill = d.graph->getProperty<ColorProperty>(names::VIEW_COLOR);
    for (std::size_t i = 0; i < d.nodes.size(); i += 7) fill->setNodeValue(d.nodes[i], GREEN);
    d.graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)
        ->setNodeValue(d.nodes[100], HIGHLIGHT);
    d.rebuild();
  }
};

TEST(MarkBuffers, TinyMarksOfTheUsualFillAreTheirPixelsOnTheGrid) {
  Mixed mixed;
  const LevelIndex& index = mixed.d.index;
  ASSERT_EQ(index.nodes.usualFill, RED);
  for (float share : {1.f, 0.3f, 0.05f}) {
    const BoundingBox& whole = index.box;
    const float x1 = whole.min.x + (whole.max.x - whole.min.x) * share;
    Filled f(index, BoundingBox(whole.min, Coord(x1, whole.max.y, 0)));
    const Frame& frame = f.collector.frame();
    ASSERT_FALSE(f.buffers.marks().empty());
    EXPECT_EQ(f.buffers.marksColour(), RED);
    // The pixels of the listed red tiny marks, and those of the rectangles.
    const double hw = std::max(0.25 * f.m.sx, 1.5), hh = std::max(0.25 * f.m.sy, 1.5);
    std::set<std::pair<double, double>> expected, drawn;
    unsigned int k = 0;
    for (const Frame::Span& s : frame.nodeRows) {
      const LevelIndex::Row& row = index.rows[s.group];
      for (; k < s.end; ++k) {
        const unsigned int slot = index.rowOrder[frame.nodes[k]];
        if (!(index.nodes.fill[slot] == RED) || index.nodes.isRinged(slot)) continue;
        const MarkSpan p =
            markPixels(f.windowX(index.rowX[frame.nodes[k]]), f.windowY(row.y), hw, hh);
        for (double r = p.rowLow; r <= p.rowHigh; ++r)
          for (double c = p.first; c <= p.last; ++c) expected.insert({r, c});
      }
    }
    const std::vector<Coord>& quads = f.buffers.marks();
    ASSERT_EQ(quads.size() % 4, 0u);
    for (std::size_t q = 0; q < quads.size(); q += 4) {
      const double left = f.windowX(quads[q].x), bottom = f.windowY(quads[q].y);
      const double right = f.windowX(quads[q + 2].x), top = f.windowY(quads[q + 2].y);
      for (double v : {left, bottom, right, top})
        ASSERT_NEAR(v, std::round(v), 1e-3) << "corners on the pixel grid";
      for (double r = std::round(bottom); r < std::round(top); ++r)
        for (double c = std::round(left); c < std::round(right); ++c) drawn.insert({r, c});
    }
    EXPECT_EQ(drawn, expected) << "share " << share;
  }
}

TEST(MarkBuffers, OtherTinyMarksKeepTheirColourAndAHighlightItsRing) {
  Mixed mixed;
  const LevelIndex& index = mixed.d.index;
  const unsigned int highlighted = index.nodes.ids.placeOf(mixed.d.nodes[100].id);
  // The highlighted node's row, wide enough for its neighbours to crowd.
  const LevelIndex::Row* row = nullptr;
  unsigned int place = 0;
  for (const LevelIndex::Row& r : index.rows)
    for (unsigned int k = r.first; k < r.last; ++k)
      if (index.rowOrder[k] == highlighted) row = &r, place = k;
  ASSERT_NE(row, nullptr);
  const float x = index.rowX[place];
  Filled f(index,
           BoundingBox(Coord(x - 300.f, row->y - 100.f, 0), Coord(x + 300.f, row->y + 100.f, 0)));
  // One ring, about the highlighted node, in its border colour.
  ASSERT_EQ(f.buffers.rings().size(), 4u);
  const Coord& corner = f.buffers.rings()[0];
  EXPECT_NEAR(f.windowX(corner.x), f.windowX(x) - 3.5, 0.01);  // 1.5 pixels and 2 around
  // Green marks are drawn in green, as fills of their own.
  const UniformColors& colours = f.buffers.fillColours();
  std::size_t green = 0;
  for (std::size_t i = 0; i < f.buffers.fills().size(); ++i) green += colours[i] == GREEN;
  EXPECT_GT(green, 0u);
  EXPECT_TRUE(f.buffers.borders().empty()) << "tiny marks have no border";
}

TEST(MarkBuffers, LargeNodesGetAFillAndABorder) {
  Mixed mixed;
  const LevelIndex& index = mixed.d.index;
  // About 20 nodes across: each 20 pixels wide.
  const LevelIndex::Row& row = index.rows[index.rows.size() / 2];
  const float x = index.rowX[(row.first + row.last) / 2];
  Filled f(index, BoundingBox(Coord(x - 20.f, row.y - 15.f, 0), Coord(x + 20.f, row.y + 15.f, 0)));
  const std::size_t nodes = f.collector.frame().nodes.size();
  ASSERT_GT(nodes, 5u);
  EXPECT_TRUE(f.buffers.marks().empty());
  EXPECT_EQ(f.buffers.fills().size(), 4 * nodes);
  EXPECT_EQ(f.buffers.borders().size(), 4 * nodes);
  EXPECT_EQ(f.buffers.primitiveCount(),
            2 * nodes + f.buffers.areas().size() / 4 + f.buffers.lineVertices().size() / 2);
  // The fill of a node is its box: 0.5 units at 20 pixels a unit.
  const std::vector<Coord>& q = f.buffers.fills();
  EXPECT_NEAR(f.windowX(q[1].x) - f.windowX(q[0].x), 10.0, 0.01);
}

}  // namespace
