// A frame draws what is in view, one mark where many elements share a pixel,
// and marks large enough to be seen: read back from an offscreen framebuffer.
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlLayer.h>
#include <vornis/GlScene.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "OffscreenGl.h"

using namespace vornis;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
const Color white(255, 255, 255), red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);

// A root over one row of count children at x = 0, step, 2 step, ... (y = 0);
// the root at the middle, y = rise.
struct RowRender : ::testing::Test {
  OffscreenGl gl{WIDTH, HEIGHT};
  std::unique_ptr<Graph> graph{newGraph()};
  std::vector<node> children;
  node root;
  GlScene scene;
  std::unique_ptr<GlGraphComposite> composite;

  void build(int count, float step, float nodeSize, float rise) {
    ASSERT_TRUE(gl.isValid());
    root = graph->addNode();
    graph->addNodes(unsigned(count), &children);
    std::vector<std::pair<node, node>> ends;
    for (node c : children) ends.emplace_back(root, c);
    graph->addEdges(ends);
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    for (int i = 0; i < count; ++i) layout->setNodeValue(children[i], Coord(step * float(i), 0, 0));
    layout->setNodeValue(root, Coord(step * float(count - 1) / 2.f, rise, 0));
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)
        ->setAllNodeValue(Size(nodeSize, nodeSize, 1));
    auto* colors = graph->getProperty<ColorProperty>(names::VIEW_COLOR);
    colors->setAllNodeValue(red);
    colors->setAllEdgeValue(blue);
    graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(red);
    composite = std::make_unique<GlGraphComposite>(graph.get());
    composite->getRenderingParametersPointer()->setViewNodeLabel(false);
    scene.setViewport(0, 0, WIDTH, HEIGHT);
    scene.getLayer(names::MAIN_LAYER)->addGlEntity(composite.get(), names::GRAPH_ENTITY);
  }
  void TearDown() override {
    scene.getLayer(names::MAIN_LAYER)->deleteGlEntity(names::GRAPH_ENTITY);
  }

  Camera& camera() { return scene.getLayer(names::MAIN_LAYER)->getCamera(); }
  GlVertexArrayGraphRenderer& renderer() {
    return *dynamic_cast<GlVertexArrayGraphRenderer*>(composite->getRenderer());
  }
  // Shows world x in [x0, x1] across the width, centred on y.
  void show(float x0, float x1, float y) {
    BoundingBox box(Coord(x0, y - (x1 - x0) * 0.375f, 0), Coord(x1, y + (x1 - x0) * 0.375f, 0));
    camera().fitBox(box);
  }
  void render() {
    scene.draw();
    gl.read();
  }
  Coord window(const Coord& world) { return camera().worldTo2DViewport(world); }
  Color at(const Coord& world) {
    Coord w = window(world);
    return gl.pixel(int(w.x), int(w.y));
  }
  void checkThinEdges(const LayoutProperty& layout, const std::vector<node>& nodes,
                      const std::vector<unsigned>& parent);
  int count(int x0, int y0, int x1, int y1, const Color& c) {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += near(gl.pixel(x, y), c, 8);
    return n;
  }
};

}  // namespace

TEST_F(RowRender, OnlyWhatIsInViewIsDrawn) {
  build(1000, 2.f, 1.f, 10.f);
  // x in [400, 440]: children 200 to 220, the root (at x = 999) out of view.
  show(400.f, 440.f, 0.f);
  render();
  EXPECT_LE(renderer().getLastNodeMarks(), 23u);
  EXPECT_GE(renderer().getLastNodeMarks(), 21u);
  for (int i : {200, 205, 219}) EXPECT_TRUE(near(at(Coord(2.f * i, 0, 0)), red)) << i;
  EXPECT_TRUE(near(at(Coord(401.f, -0.3f, 0)), white));  // between two nodes
  // The edges from the root (at x = 999, y = 10): those to the children 0 to
  // 221 cross the view (y in [-15, 15]), those further right do not. The
  // ones to children left of the view enter it through its left side, in
  // the 200 pixels of the band between the two rows: at most a line per
  // pixel of it, besides the visible children's own.
  EXPECT_LE(renderer().getLastEdgeMarks(), 22u + 200u);
  EXPECT_GE(renderer().getLastEdgeMarks(), 22u + 40u);
  Coord w = window(Coord(410.f, 0.1f, 0));
  EXPECT_GT(count(0, int(w.y) - 2, WIDTH - 1, int(w.y) + 2, blue), 50);
}

TEST_F(RowRender, CrowdedRowIsAtMostOneMarkPerPixelWithoutGaps) {
  // 200,000 children in 100 world units: 250 per pixel column at 800 pixels.
  build(200000, 0.0005f, 0.0004f, 10.f);
  show(0.f, 100.f, 5.f);
  render();
  EXPECT_LE(renderer().getLastNodeMarks(), std::size_t(WIDTH) + 4);
  EXPECT_LE(renderer().getLastEdgeMarks(), std::size_t(2 * WIDTH) + 4);
  // The row is drawn across, without gaps.
  Coord left = window(Coord(0.5f, 0, 0)), right = window(Coord(99.5f, 0, 0));
  int y = int(left.y);
  for (int x = int(left.x); x <= int(right.x); x += 7)
    EXPECT_TRUE(near(gl.pixel(x, y), red, 8)) << x;
  // The fan of edges from the root fills the triangle under it.
  EXPECT_GT(count(100, int(y) + 20, 700, int(y) + 21, blue), 300);
}

TEST_F(RowRender, SparseTinyNodesGetAVisibleMark) {
  // Nodes a hundredth of a pixel wide, 20 pixels apart.
  build(20, 1.f, 0.0005f, 3.f);
  show(-10.f, 30.f, 0.f);
  render();
  for (int i = 0; i < 20; i += 3) {
    Coord w = window(Coord(float(i), 0, 0));
    EXPECT_GE(count(int(w.x) - 2, int(w.y) - 2, int(w.x) + 2, int(w.y) + 2, red), 6) << i;
  }
  // A see-through fill with a border unlike the others (a highlight) shows
  // that border; so does the red-bordered centre's ring.
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)
      ->setNodeValue(children[6], Color(0, 0, 0, 0));
  graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setNodeValue(children[6], green);
  render();
  Coord w = window(Coord(6.f, 0, 0));
  EXPECT_GE(count(int(w.x) - 4, int(w.y) - 4, int(w.x) + 4, int(w.y) + 4, green), 9);
}

TEST_F(RowRender, BordersAreAtLeastTwoPixels) {
  build(3, 10.f, 4.f, 10.f);
  auto* borders = graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR);
  borders->setAllNodeValue(green);
  show(-5.f, 25.f, 5.f);
  render();
  // The left side of the middle child, read across: at least two green columns.
  Coord w = window(Coord(8.f, 0, 0));
  EXPECT_GE(count(int(w.x) - 3, int(w.y), int(w.x) + 3, int(w.y), green), 2);
}

namespace {

// A fan of edges from the root down to its children, shown whole: dense (the
// children's ends less than a pixel apart) or sparse, tall or less than a
// pixel high (a tree far wider than deep, seen whole).
struct FanCase {
  const char* name;
  int count;
  float step, rise;
  bool dense;
};

struct FanRender : RowRender, ::testing::WithParamInterface<FanCase> {
  // Whether the window point (rounded to its pixel) or a neighbour is blue.
  bool blueNear(double x, double y, int radius = 1) {
    return count(int(x) - radius, int(y) - radius, int(x) + radius, int(y) + radius, blue) > 0;
  }
  bool background(double x, double y) { return near(gl.pixel(int(x), int(y)), white, 8); }
};

}  // namespace

TEST_P(FanRender, EdgesCoverWhatTheirLinesCover) {
  const FanCase& c = GetParam();
  build(c.count, c.step, 0.0001f, c.rise);
  composite->getRenderingParametersPointer()->setDisplayNodes(false);  // the edges alone
  const float fanWidth = c.step * float(c.count - 1);
  show(-0.1f * fanWidth, 1.1f * fanWidth, c.rise / 2.f);
  render();
  const Coord apex = window(Coord(fanWidth / 2.f, c.rise, 0));
  const Coord left = window(Coord(0, 0, 0)), right = window(Coord(fanWidth, 0, 0));
  auto at = [&](const Coord& a, const Coord& b, double t) {
    return std::make_pair(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
  };
  // Both outer edges, from near the apex to near their children.
  for (double t : {0.15, 0.5, 0.85}) {
    auto [lx, ly] = at(apex, left, t);
    auto [rx, ry] = at(apex, right, t);
    EXPECT_TRUE(blueNear(lx, ly)) << "left edge at " << t;
    EXPECT_TRUE(blueNear(rx, ry)) << "right edge at " << t;
  }
  // Outside the fan: beyond its outer edges and above the apex.
  const double pixelsHigh = apex.y - left.y;
  EXPECT_TRUE(background(left.x - 6.0, left.y + pixelsHigh / 2.0));
  EXPECT_TRUE(background(right.x + 6.0, right.y + pixelsHigh / 2.0));
  EXPECT_TRUE(background(apex.x, apex.y + 6.0));
  EXPECT_TRUE(background(left.x, left.y - 6.0));
  if (c.dense) {
    // Inside: every probe on the fan, down to a pixel above the children's row.
    for (double u : {0.1, 0.3, 0.5, 0.7, 0.9})
      for (double t : {0.2, 0.5, 0.95}) {
        double x = apex.x + (left.x + (right.x - left.x) * u - apex.x) * t;
        double y = apex.y + (left.y - apex.y) * t;
        EXPECT_TRUE(blueNear(x, y, 0)) << "inside at " << u << ", " << t;
      }
  } else {
    // Sparse: between two neighbouring edges near their children, background.
    Coord a = window(Coord(c.step * 2.f, 0, 0)), b = window(Coord(c.step * 3.f, 0, 0));
    double y = left.y + pixelsHigh * 0.05;
    ASSERT_GT(b.x - a.x, 12.0);
    EXPECT_TRUE(background((a.x + b.x) / 2.0, y + 1.0));
  }
}

INSTANTIATE_TEST_SUITE_P(Fans, FanRender,
                         ::testing::Values(FanCase{"DenseTall", 4000, 0.025f, 60.f, true},
                                           FanCase{"DenseFlat", 4000, 0.025f, 0.05f, true},
                                           FanCase{"SparseTall", 40, 2.5f, 60.f, false}),
                         [](const ::testing::TestParamInfo<FanCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(RowRender, JoinedMarksKeepGapsAndOtherColours) {
  // 20,000 children in 100 world units (25 a pixel); those between 40 and 60 are moved
  // off the row (far below, without their edges), leaving a gap; the children
  // between 10 and 10.5 are green.
  build(20000, 0.005f, 0.0004f, 10.f);
  auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  for (int i = 8000; i < 12000; ++i) {
    layout->setNodeValue(children[i], Coord(0.005f * float(i), -1000, 0));
    Iterator<edge>* in = graph->getInEdges(children[i]);
    edge e = in->next();
    delete in;
    graph->delEdge(e);
  }
  for (int i = 2000; i < 2100; ++i)
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setNodeValue(children[i], green);
  show(0.f, 100.f, 5.f);
  render();
  Coord w = window(Coord(10.25f, 0, 0));
  int y = int(w.y);
  EXPECT_GE(count(int(w.x) - 2, y - 2, int(w.x) + 2, y + 2, green), 3);
  EXPECT_TRUE(near(at(Coord(50.f, 0, 0)), white));
  EXPECT_TRUE(near(at(Coord(30.f, 0, 0)), red));
  EXPECT_TRUE(near(at(Coord(70.f, 0, 0)), red));
}

TEST_F(RowRender, CrowdedFanKeepsAnEdgeOfItsOwnColour) {
  build(20000, 0.005f, 0.0004f, 10.f);
  // The edges to the children between 25 and 25.5 are green.
  for (int i = 5000; i < 5100; ++i)
    graph->getProperty<ColorProperty>(names::VIEW_COLOR)
        ->setEdgeValue(graph->existEdge(root, children[i]), green);
  show(0.f, 100.f, 5.f);
  render();
  // Half way up, they pass x = (25.25 + 50) / 2.
  Coord mid = window(Coord(37.625f, 5.f, 0));
  EXPECT_GE(count(int(mid.x) - 3, int(mid.y), int(mid.x) + 3, int(mid.y), green), 1);
  Coord inside = window(Coord(60.f, 2.f, 0));
  EXPECT_TRUE(near(gl.pixel(int(inside.x), int(inside.y)), blue, 8));
}

TEST_F(RowRender, LevelsWithinAPixelShareTheirMarksAndAnotherColourStaysOnTop) {
  // Ten levels a tenth of a pixel apart (one world unit a pixel), 40 nodes
  // each, ten pixels apart, a level half a pixel right of the one above.
  ASSERT_TRUE(gl.isValid());
  const int levels = 10, perLevel = 40;
  std::vector<node> nodes;
  graph->addNodes(unsigned(levels * perLevel), &nodes);
  auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto place = [](int level, int i) {
    return Coord(10.f * float(i) + 0.5f * float(level) + 5.2f, 0.1f * float(level) + 0.03f, 0);
  };
  for (int level = 0; level < levels; ++level)
    for (int i = 0; i < perLevel; ++i)
      layout->setNodeValue(nodes[std::size_t(level * perLevel + i)], place(level, i));
  graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(0.1f, 0.1f, 1));
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllNodeValue(red);
  graph->getProperty<ColorProperty>(names::VIEW_BORDER_COLOR)->setAllNodeValue(red);
  const node highlighted = nodes[5 * perLevel + 20];
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setNodeValue(highlighted, green);
  composite = std::make_unique<GlGraphComposite>(graph.get());
  composite->getRenderingParametersPointer()->setViewNodeLabel(false);
  scene.setViewport(0, 0, WIDTH, HEIGHT);
  scene.getLayer(names::MAIN_LAYER)->addGlEntity(composite.get(), names::GRAPH_ENTITY);
  show(-0.5f, 799.5f, 0.f);
  render();

  // Each node shows its 3 by 3 mark (the highlighted one in green); between
  // the groups, nothing.
  for (int level = 0; level < levels; ++level)
    for (int i = 0; i < perLevel; i += 7) {
      const bool isHighlighted = level == 5 && i == 20;
      Coord w = window(place(level, i));
      EXPECT_EQ(count(int(w.x) - 1, int(w.y) - 1, int(w.x) + 1, int(w.y) + 1,
                      isHighlighted ? green : red),
                isHighlighted ? 1 : 9)
          << level << " " << i;
    }
  EXPECT_EQ(count(int(window(place(0, 20)).x), 0, int(window(place(0, 20)).x), HEIGHT - 1, green),
            0);
  Coord w = window(place(5, 20));
  EXPECT_TRUE(near(gl.pixel(int(w.x), int(w.y)), green, 8));
  Coord gap = window(Coord(10.f * 20 + 13.f, 0.5f, 0));
  EXPECT_EQ(count(int(gap.x), int(gap.y) - 3, int(gap.x), int(gap.y) + 3, white), 7);
  // The marks of one pixel row are one rectangle a group, not one a node.
  EXPECT_LE(renderer().getLastPrimitives(), std::size_t(perLevel) + 1);
}

namespace {

// Checks the frame read back against where each edge's part in a pixel row
// falls (the nodes not drawn).
void RowRender::checkThinEdges(const LayoutProperty& layout, const std::vector<node>& nodes,
                               const std::vector<unsigned>& parent) {
  const unsigned count = unsigned(nodes.size());
  // Where each edge's part in a pixel row falls: its columns there, and
  // those it covers by more than a tenth of a pixel (a part that only grazes
  // a column may or may not colour it).
  std::vector<std::vector<std::pair<int, int>>> parts(HEIGHT), cores(HEIGHT);
  for (unsigned i = 1; i < count; ++i) {
    Coord low = window(layout.getNodeValue(nodes[i]));
    Coord high = window(layout.getNodeValue(nodes[parent[i]]));
    if (low.y > high.y) std::swap(low, high);
    ASSERT_LT(high.y - low.y, 1.f);
    for (int row = int(std::floor(low.y)); row <= int(std::floor(high.y)); ++row) {
      auto xAt = [&](double y) {
        double t = high.y > low.y ? (y - low.y) / (high.y - low.y) : 0.0;
        return low.x + (high.x - low.x) * t;
      };
      double a = xAt(std::max(double(low.y), double(row))),
             b = xAt(std::min(double(high.y), double(row + 1)));
      const double left = std::min(a, b), right = std::max(a, b);
      parts[std::size_t(row)].emplace_back(int(std::floor(left)), int(std::floor(right)));
      if (int(std::floor(left + 0.1)) <= int(std::floor(right - 0.1)))
        cores[std::size_t(row)].emplace_back(int(std::floor(left + 0.1)),
                                             int(std::floor(right - 0.1)));
    }
  }
  // Each row's runs of touching columns: inside a run of cores, the edges'
  // colour; two columns and more away from every run of parts, the background.
  auto runsOf = [](std::vector<std::pair<int, int>>& spans) {
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<int, int>> runs;
    for (auto span : spans) {
      if (!runs.empty() && span.first <= runs.back().second + 1)
        runs.back().second = std::max(runs.back().second, span.second);
      else
        runs.push_back(span);
    }
    return runs;
  };
  int wrong = 0, checked = 0;
  for (int row = 0; row < HEIGHT; ++row) {
    std::vector<bool> nearAny(WIDTH, false);
    for (auto [first, last] : runsOf(parts[std::size_t(row)]))
      for (int c = std::max(0, first - 1); c <= std::min(WIDTH - 1, last + 1); ++c)
        nearAny[c] = true;
    for (auto [first, last] : runsOf(cores[std::size_t(row)]))
      for (int c = std::max(0, first + 1); c < std::min(WIDTH, last); ++c, ++checked)
        wrong += !near(gl.pixel(c, row), blue, 8);
    for (int c = 0; c < WIDTH; ++c)
      if (!nearAny[c]) {
        ++checked;
        wrong += near(gl.pixel(c, row), blue, 8);
      }
  }
  EXPECT_EQ(wrong, 0) << "of " << checked;
  EXPECT_GT(checked, 1000);
}

}  // namespace

TEST_F(RowRender, ThinLevelsCoverWhatTheirEdgesCover) {
  // A random tree of 3,000 nodes, leaves a unit apart in depth-first order
  // (about two a pixel column), levels a third of a pixel apart: each
  // level's edges are strokes in one pixel row or across two, many of them
  // in a column, with gaps where the deeper levels thin out.
  ASSERT_TRUE(gl.isValid());
  std::mt19937 random(11);
  const unsigned count = 3000;
  std::vector<unsigned> parent(count, 0), depth(count, 0);
  std::vector<std::vector<unsigned>> children(count);
  for (unsigned i = 1; i < count; ++i) {
    parent[i] = unsigned(random() % i);
    depth[i] = depth[parent[i]] + 1;
    children[parent[i]].push_back(i);
  }
  std::vector<float> x(count);
  float nextLeaf = 0.f;
  std::vector<std::pair<unsigned, bool>> stack{{0u, false}};
  while (!stack.empty()) {
    auto [n, placed] = stack.back();
    stack.pop_back();
    if (children[n].empty()) {
      x[n] = nextLeaf++;
    } else if (placed) {
      x[n] = (x[children[n].front()] + x[children[n].back()]) / 2.f;
    } else {
      stack.emplace_back(n, true);
      for (auto c = children[n].rbegin(); c != children[n].rend(); ++c)
        stack.emplace_back(*c, false);
    }
  }
  std::vector<node> nodes;
  graph->addNodes(count, &nodes);
  std::vector<std::pair<node, node>> ends;
  for (unsigned i = 1; i < count; ++i) ends.emplace_back(nodes[parent[i]], nodes[i]);
  graph->addEdges(ends);
  auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(0.01f, 0.01f, 1));
  graph->getProperty<ColorProperty>(names::VIEW_COLOR)->setAllEdgeValue(blue);
  composite = std::make_unique<GlGraphComposite>(graph.get());
  composite->getRenderingParametersPointer()->setViewNodeLabel(false);
  composite->getRenderingParametersPointer()->setDisplayNodes(false);  // the edges alone
  scene.setViewport(0, 0, WIDTH, HEIGHT);
  scene.getLayer(names::MAIN_LAYER)->addGlEntity(composite.get(), names::GRAPH_ENTITY);
  const unsigned deepest = *std::max_element(depth.begin(), depth.end());
  // The root on top, then at the bottom (the upper ends of a level's edges
  // then spread wider than the lower ones).
  for (const float levelStep : {0.6f, -0.6f}) {
    for (unsigned i = 0; i < count; ++i)
      layout->setNodeValue(nodes[i], Coord(x[i], -levelStep * float(depth[i]), 0));
    // (No level on a pixel row boundary: which row it falls in would be a tie.)
    show(-20.f, nextLeaf + 20.f, -levelStep * (float(deepest) / 2.f + 0.21f));
    render();
    checkThinEdges(*layout, nodes, parent);
  }
}

TEST_F(RowRender, ConvergingFanIsALineAPixelOfTheViewsOutline) {
  // 20,000 children 2 units apart, their root in view: the edges, far apart
  // at their lower ends, converge on it. Drawn: a line a pixel where they
  // cross the view's outline, not one an edge.
  build(20000, 2.f, 1.f, 10.f);
  show(19979.f, 20019.f, 0.f);
  render();
  const std::size_t outline = 2 * (WIDTH + HEIGHT);
  EXPECT_LE(renderer().getLastEdgeMarks(), 2 * outline);
  EXPECT_LE(renderer().getLastPrimitives(), 3 * outline);
  // The fan is drawn on both sides of the root.
  Coord w = window(Coord(19999.f, 10.f, 0));
  EXPECT_GT(count(0, int(w.y) - 30, WIDTH - 1, int(w.y) - 28, blue), 100);
}
