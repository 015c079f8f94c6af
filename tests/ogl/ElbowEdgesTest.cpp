// Edges drawn as elbows (a phylogram's rectangular branches), without GL:
// the frame collector takes exactly the edges whose elbow (across at the
// upper end's height, then down to the lower end) meets the view, and the
// mark buffers draw each as those two lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <tuple>

#include "FrameCollector.h"
#include "MarkBuffers.h"
#include "PartsFixture.h"

using namespace vornis;
using namespace vornis::testsupport;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
using Ends = std::tuple<float, float, float, float>;  // lower x, y, upper x, y

// A tidy drawing whose nodes sit at random depths below their parents, as
// a phylogram's do (each a row of its own), or at its levels.
Drawing drawing(bool byLength, std::mt19937& random) {
  Drawing d = tidyTree(3000, random);
  if (!byLength) return d;
  std::uniform_real_distribution<float> length(0.f, 25.f);
  for (std::size_t i = 1; i < d.parents.size(); ++i)  // parents come first
    d.position[i].y = d.position[d.parents[i]].y - length(random);
  return d;
}

bool meets(float lo, float hi, double a, double b) {
  return double(std::max(lo, hi)) >= a && double(std::min(lo, hi)) <= b;
}

TEST(ElbowEdges, TheCollectorTakesTheEdgesWhoseElbowIsInView) {
  std::mt19937 random(11);
  for (bool byLength : {false, true}) {
    SCOPED_TRACE(byLength ? "rows by length" : "rows by level");
    const Drawing d = drawing(byLength, random);
    IndexedDrawing indexed(d);
    const BoundingBox all = indexed.index.box;
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    for (int view = 0; view < 40; ++view) {
      // Views from the whole drawing down to a few nodes, anywhere.
      const float w = (all[1][0] - all[0][0]) * std::pow(0.7f, float(view % 12));
      const float h = (all[1][1] - all[0][1]) * std::pow(0.7f, float(view % 12));
      const float x = all[0][0] + unit(random) * (all[1][0] - all[0][0] - w);
      const float y = all[0][1] + unit(random) * (all[1][1] - all[0][1] - h);
      const Camera camera =
          cameraOn(BoundingBox(Coord(x, y, 0), Coord(x + w, y + h, 0)), WIDTH, HEIGHT);
      const AxisMapping m = WindowMapping(camera).axes();
      FrameCollector collector;
      collector.collect(indexed.index, m, Viewport(0, 0, WIDTH, HEIGHT), false, true, true);
      const Frame& frame = collector.frame();
      EXPECT_TRUE(frame.runs.empty() && frame.strokes.empty()) << "each elbow for itself";
      std::multiset<Ends> taken;
      unsigned int k = 0;
      for (const Frame::Span& s : frame.edgeBands)
        for (; k < s.end; ++k) {
          Coord low, high;
          indexed.index.bandEnds(indexed.index.bands[s.group], frame.edges[k], low, high);
          taken.insert({low.x, low.y, high.x, high.y});
        }
      // Within a pixel of the view: the collector's tolerance.
      const double tol = 1.0 / std::min(m.sx, m.sy);
      std::multiset<Ends> expected;
      for (std::size_t i = 1; i < d.parents.size(); ++i) {
        const Coord& c = d.position[i];
        const Coord& p = d.position[d.parents[i]];
        const bool down =
            c.x >= m.x0 - tol && c.x <= m.x1 + tol && meets(c.y, p.y, m.y0 - tol, m.y1 + tol);
        const bool across =
            p.y >= m.y0 - tol && p.y <= m.y1 + tol && meets(c.x, p.x, m.x0 - tol, m.x1 + tol);
        if (down || across) expected.insert({c.x, c.y, p.x, p.y});
      }
      EXPECT_EQ(taken, expected) << "view " << view;
    }
  }
}

TEST(ElbowEdges, EachEdgeIsDrawnAcrossThenDown) {
  // A parent over two children, one of them far to the right and below.
  Drawing d;
  d.parents = {-1, 0, 0};
  d.position = {Coord(0, 0, 0), Coord(-2, -3, 0), Coord(10, -7, 0)};
  IndexedDrawing indexed(d);
  const Camera camera = cameraOn(indexed.index.box, WIDTH, HEIGHT);
  const AxisMapping m = WindowMapping(camera).axes();
  FrameCollector collector;
  collector.collect(indexed.index, m, Viewport(0, 0, WIDTH, HEIGHT), false, true, true);
  MarkBuffers buffers;
  buffers.fill(collector.frame(), indexed.index, m, true);
  std::set<std::tuple<float, float, float, float>> lines;
  const std::vector<Coord>& v = buffers.lineVertices();
  ASSERT_EQ(v.size(), 8u);
  for (std::size_t i = 0; i < v.size(); i += 2)
    lines.insert({v[i].x, v[i].y, v[i + 1].x, v[i + 1].y});
  const std::set<std::tuple<float, float, float, float>> elbows = {
      {0, 0, -2, 0}, {-2, 0, -2, -3}, {0, 0, 10, 0}, {10, 0, 10, -7}};
  EXPECT_EQ(lines, elbows);
  // Without elbows, the straight lines.
  buffers.fill(collector.frame(), indexed.index, m, false);
  EXPECT_EQ(buffers.lineVertices().size(), 4u);
}

}  // namespace
