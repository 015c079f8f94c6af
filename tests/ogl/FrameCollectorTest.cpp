// The frame collector on level indexes of real-sized drawings, without GL:
// what it keeps of a crowded view is one node mark per occupied pixel,
// spans that cover exactly the pixels of alike tiny marks, and edge marks
// within a pixel of every edge in view.
#include <gtest/gtest.h>

#include <vornis/ColorProperty.h>
#include <vornis/Names.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "FrameCollector.h"
#include "Geometry.h"
#include "PartsFixture.h"

using namespace vornis;
using namespace vornis::testsupport;

namespace {

using vornis::testsupport::distanceToSegment;

constexpr int WIDTH = 800, HEIGHT = 600;

struct Collected {
  AxisMapping m;
  Viewport vp{0, 0, WIDTH, HEIGHT};
  FrameCollector collector;

  Collected(const LevelIndex& index, const BoundingBox& view, bool nodes = true,
            bool edges = true) {
    const Camera camera = cameraOn(view, WIDTH, HEIGHT);
    m = WindowMapping(camera).axes();
    EXPECT_TRUE(m.aligned);
    collector.collect(index, m, vp, nodes, edges);
  }
  const Frame& frame() const { return collector.frame(); }
  double column(double x) const { return std::floor(x * m.sx + m.tx); }
  double pixelRow(double y) const { return std::floor(y * m.sy + m.ty); }
};

// The drawing's nodes in several colours: no row is gathered whole.
void colourEveryThird(IndexedDrawing& d) {
  auto* colors = d.graph->getProperty<ColorProperty>(names::VIEW_COLOR);
  for (std::size_t i = 0; i < d.nodes.size(); i += 3)
    colors->setNodeValue(d.nodes[i], Color(0, 200, 0));
  d.rebuild();
}

TEST(FrameCollector, CrowdedRowsGiveOneNodeMarkPerOccupiedPixel) {
  std::mt19937 random(5);
  // 100,000 nodes, levels 10 apart, nodes 2 apart: thousands per pixel column.
  IndexedDrawing d(randomLayeredTree(100000, random), 0.5f);
  colourEveryThird(d);
  const LevelIndex& index = d.index;
  // The whole width, the top rows in view; and a tenth of it, several rows
  // sharing each pixel row.
  const BoundingBox whole = index.box;
  const BoundingBox views[] = {
      BoundingBox(Coord(whole.min.x, -45.f, 0), Coord(whole.max.x, 2.f, 0)),
      BoundingBox(Coord(whole.min.x, whole.min.y, 0), Coord(whole.max.x / 10.f, whole.max.y, 0)),
  };
  for (const BoundingBox& view : views) {
    Collected c(index, view);
    const Frame& frame = c.frame();
    ASSERT_FALSE(frame.bySlot);
    // The pixels (pixel row, column) inside the viewport that nodes in view occupy.
    std::set<std::pair<double, double>> occupied, marked;
    for (const LevelIndex::Row& row : index.rows) {
      if (row.y < c.m.y0 - 1.0 || row.y > c.m.y1 + 1.0) continue;
      for (unsigned int k = row.first; k < row.last; ++k) {
        const double col = c.column(index.rowX[k]);
        const double pixelRow = c.pixelRow(row.y);
        if (col >= 0 && col < WIDTH && pixelRow >= 0 && pixelRow < HEIGHT)
          occupied.insert({pixelRow, col});
      }
    }
    unsigned int k = 0;
    for (const Frame::Span& s : frame.nodeRows) {
      const LevelIndex::Row& row = index.rows[s.group];
      for (; k < s.end; ++k) {
        const double col = c.column(index.rowX[frame.nodes[k]]);
        const double pixelRow = c.pixelRow(row.y);
        if (col < 0 || col >= WIDTH || pixelRow < 0 || pixelRow >= HEIGHT) continue;  // off screen
        EXPECT_TRUE(marked.insert({c.pixelRow(row.y), col}).second)
            << "two marks in column " << col << " of pixel row " << c.pixelRow(row.y);
      }
    }
    EXPECT_EQ(marked, occupied);
    EXPECT_LE(frame.nodes.size(), occupied.size() + 8 * index.rows.size());
  }
}

TEST(FrameCollector, AlikeTinyMarksBecomeSpansOfExactlyTheirPixels) {
  std::mt19937 random(9);
  // Node gaps of 2 with marks of 3 pixels: at some zooms they touch, at
  // others they leave gaps; spans must follow either way.
  // Gaps between neighbours from 0.5 to 3.5 units.
  Drawing drawing = randomLayeredTree(20000, random);
  std::uniform_real_distribution<float> jitter(0.f, 1.5f);
  for (Coord& p : drawing.position) p = Coord(p.x + jitter(random), p.y, p.z);
  IndexedDrawing d(drawing, 0.5f);
  const LevelIndex& index = d.index;
  const BoundingBox whole = index.box;
  // Pixels per world unit: 0.05 (dozens of nodes per pixel) to 6 (marks
  // just apart).
  for (double scale : {0.05, 0.5, 1.2, 2.0, 6.0}) {
    const float x0 = whole.min.x + (whole.max.x - whole.min.x) * 0.3f;
    const float x1 = x0 + float(WIDTH / scale);
    const float y = (whole.min.y + whole.max.y) / 2.f, h = float(HEIGHT / scale) / 2.f;
    Collected c(index, BoundingBox(Coord(x0, y - h, 0), Coord(x1, y + h, 0)), true, false);
    const Frame& frame = c.frame();
    ASSERT_TRUE(frame.nodes.empty()) << "alike marks are gathered, not listed";
    // Pixels of the spans against the pixels of each node's mark, per pixel row.
    std::map<double, std::set<double>> spans, marks;
    for (const MarkSpan& s : frame.markSpans)
      for (double row = s.rowLow; row <= s.rowHigh; ++row)
        for (double col = std::max(s.first, 0.0); col <= std::min(s.last, WIDTH - 1.0); ++col)
          spans[row].insert(col);
    const double hw = std::max(0.25 * c.m.sx, 1.5), hh = std::max(0.25 * c.m.sy, 1.5);
    for (const LevelIndex::Row& row : index.rows) {
      const double y = row.y * c.m.sy + c.m.ty;
      if (y + hh < 0 || y - hh > HEIGHT) continue;
      for (unsigned int k = row.first; k < row.last; ++k) {
        const MarkSpan s = markPixels(index.rowX[k] * c.m.sx + c.m.tx, y, hw, hh);
        for (double r = s.rowLow; r <= s.rowHigh; ++r)
          for (double col = std::max(s.first, 0.0); col <= std::min(s.last, WIDTH - 1.0); ++col)
            marks[r].insert(col);
      }
    }
    for (auto& [row, columns] : marks)
      if (row < 0 || row >= HEIGHT) columns.clear();
    for (auto& [row, columns] : spans)
      if (row < 0 || row >= HEIGHT) columns.clear();
    auto nonEmpty = [](std::map<double, std::set<double>>& rows) {
      for (auto it = rows.begin(); it != rows.end();)
        it = it->second.empty() ? rows.erase(it) : ++it;
    };
    nonEmpty(marks);
    nonEmpty(spans);
    EXPECT_EQ(spans, marks) << "scale " << scale;
    EXPECT_EQ(frame.rowSpans, frame.markSpans.size());
  }
}

// The root over a fan of children below it: every edge in view lies inside
// a run or within a pixel and a half of a drawn edge all along its part in
// view (the whole band in view, and a view inside the band that edges
// enter through its sides).
TEST(FrameCollector, EveryEdgeOfAFanInViewIsWithinAPixelOfAMark) {
  for (unsigned int children : {50u, 3000u, 200000u}) {
    Drawing fan;
    fan.parents.assign(children + 1, 0);
    fan.parents[0] = -1;
    fan.position.resize(children + 1);
    std::mt19937 random(children);
    std::uniform_real_distribution<float> x(0.f, 1000.f);
    for (unsigned int i = 1; i <= children; ++i) fan.position[i] = Coord(x(random), 0.f, 0.f);
    fan.position[0] = Coord(300.f, 100.f, 0.f);
    IndexedDrawing d(fan, 0.1f);
    // Opaque edges join into runs; translucent ones never do (each shows).
    for (const Color& colour : {Color(0, 0, 255, 255), Color(0, 0, 255, 128)}) {
      d.graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllEdgeValue(colour);
      d.rebuild();
      const LevelIndex& index = d.index;
      ASSERT_EQ(index.bands.size(), 1u);
      const LevelIndex::Band& band = index.bands[0];
      if (colour.a < 255) ASSERT_FALSE(index.edges.colour.uniform().a == 255);
      for (const BoundingBox& view : {BoundingBox(Coord(-5.f, 0.f, 0), Coord(1005.f, 100.f, 0)),
                                      BoundingBox(Coord(460.f, 20.f, 0), Coord(540.f, 80.f, 0))}) {
        Collected c(index, view, false, true);
        const Frame& frame = c.frame();
        // An edge's ends in window pixels.
        auto ends = [&](unsigned int k, double(&e)[4]) {
          e[0] = index.bandA[k] * c.m.sx + c.m.tx, e[1] = band.low * c.m.sy + c.m.ty;
          e[2] = index.bandB[k] * c.m.sx + c.m.tx, e[3] = band.high * c.m.sy + c.m.ty;
        };
        std::vector<std::pair<unsigned int, unsigned int>> drawn;  // lines and run areas
        for (unsigned int k : frame.edges) drawn.push_back({k, k});
        for (const Frame::Run& run : frame.runs) drawn.push_back({run.first, run.last});
        std::sort(drawn.begin(), drawn.end());
        for (unsigned int k = band.first; k < band.last; ++k) {
          double e[4];
          ends(k, e);
          // Points of its part in view (a hundredth of the way apart).
          std::vector<std::pair<double, double>> inView;
          for (int i = 0; i <= 100; ++i) {
            const double t = i / 100.0, px = e[0] + (e[2] - e[0]) * t,
                         py = e[1] + (e[3] - e[1]) * t;
            if (px >= 0 && px <= WIDTH && py >= 0 && py <= HEIGHT) inView.push_back({px, py});
          }
          if (inView.empty()) continue;
          // The marks around k in place order: the last that starts at or
          // before it, and the next.
          const auto next = std::upper_bound(
              drawn.begin(), drawn.end(), k,
              [](unsigned int place, const auto& mark) { return place < mark.first; });
          bool covered = false;
          for (auto mark = next == drawn.begin() ? next : next - 1;
               mark != drawn.end() && mark <= next && !covered; ++mark) {
            if (k >= mark->first && k <= mark->second) covered = true;  // between a run's edges
            for (unsigned int j : {mark->first, mark->second}) {
              double f[4];
              ends(j, f);
              bool near = true;
              for (std::size_t i = 0; i < inView.size() && near; i += 10)
                near = distanceToSegment(inView[i].first, inView[i].second, f[0], f[1], f[2],
                                         f[3]) <= 1.5;
              covered = covered || near;
            }
          }
          ASSERT_TRUE(covered) << children << " children: edge at place " << k;
        }
        // About one mark per pixel of the view's outline, however many edges.
        EXPECT_LE(frame.edges.size() + 2 * frame.runs.size(), 2u * (WIDTH + HEIGHT)) << children;
        if (colour.a < 255) EXPECT_TRUE(frame.runs.empty());
      }
    }
  }
}

// Levels a tenth of a pixel apart: each band is a row of horizontal strokes
// that covers every edge's extent in view.
TEST(FrameCollector, BandsWithinAPixelRowAreStrokesCoveringTheirEdges) {
  std::mt19937 random(21);
  IndexedDrawing d(tidyTree(5000, random, 0.1f, 2.f), 0.5f);
  const LevelIndex& index = d.index;
  const BoundingBox whole = index.box;
  Collected c(index,
              BoundingBox(Coord(whole.min.x, whole.min.y - 100.f, 0),
                          Coord(whole.max.x * 0.6f, whole.max.y + 100.f, 0)),
              false, true);
  const Frame& frame = c.frame();
  ASSERT_FALSE(frame.strokes.empty());
  for (const LevelIndex::Band& band : index.bands) {
    for (unsigned int k = band.first; k < band.last; ++k) {
      const double low = std::min(index.bandA[k], index.bandB[k]);
      const double high = std::max(index.bandA[k], index.bandB[k]);
      if (high < c.m.x0 || low > c.m.x1) continue;
      const double from = std::max(low, c.m.x0), to = std::min(high, c.m.x1);
      const double pixel = 1.0 / c.m.sx;
      bool covered = false;
      for (const Frame::Stroke& s : frame.strokes)
        covered = covered || (c.pixelRow(s.y) >= c.pixelRow(band.low) &&
                              c.pixelRow(s.y) <= c.pixelRow(band.high) && s.left <= from + pixel &&
                              s.right >= to - pixel);
      ASSERT_TRUE(covered) << "edge at place " << k << " from " << from << " to " << to;
    }
  }
  EXPECT_LE(frame.strokes.size(), std::size_t(WIDTH));
}

TEST(FrameCollector, WithoutAnAlignedCameraCollectsEverything) {
  std::mt19937 random(2);
  IndexedDrawing d(randomLayeredTree(300, random));
  FrameCollector collector;
  collector.collectAll(d.index, true, true);
  EXPECT_TRUE(collector.frame().bySlot);
  EXPECT_EQ(collector.frame().nodes.size(), 300u);
  EXPECT_EQ(collector.frame().edges.size(), 299u);
  collector.collectAll(d.index, false, true);
  EXPECT_TRUE(collector.frame().nodes.empty());
  collector.collectAll(d.index, true, false);
  EXPECT_TRUE(collector.frame().edges.empty());
  EXPECT_FALSE(collector.frame().withEdges);
}

}  // namespace
