// Picking runs on the CPU: these tests have no GL context at all.
#include <gtest/gtest.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>

using namespace vornis;

namespace {

// Checks that a click finds the right node or edge, first on a small hand-placed tree, then
// against a plain geometric search over random drawings. The small cases go through one fixture,
// which turns a world point into widget coordinates and asks a composite for the hit there. The
// random cases work out the expected hit from projected corners and segments, testing every node,
// and every edge where no node matches, and compare it with the composite's answer. Both parts
// rest on the same order: nodes win over edges, and among equals the one added last wins.
constexpr int WIDTH = 800, HEIGHT = 600;

// A root with two children; the camera shows world x and y in [-20, 20] x [-15, 15].
struct PickFixture : ::testing::Test {
  // As a member the graph outlives a composite made inside a test body, so a composite goes first
  // unless a test resets the graph on purpose.
  std::unique_ptr<Graph> graph{newGraph()};
  node root, left, right;
  edge toLeft, toRight;
  Camera camera{nullptr, true};

  // With size 4 each box reaches 2 units from its centre: the root covers x -2 to 2 and y 8 to 12,
  // the children y -12 to -8 with x -12 to -8 and 8 to 12. The probe points in the tests are
  // chosen from these ranges.
  void SetUp() override {
    root = graph->addNode();
    left = graph->addNode();
    right = graph->addNode();
    toLeft = graph->addEdge(root, left);
    toRight = graph->addEdge(root, right);
    auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    layout->setNodeValue(root, Coord(0, 10));
    layout->setNodeValue(left, Coord(-10, -10));
    layout->setNodeValue(right, Coord(10, -10));
    graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(4, 4, 1));
    camera.setViewport(Viewport(0, 0, WIDTH, HEIGHT));
    camera.setSceneRadius(15.0);  // 600 pixels for 30 units: 20 pixels a unit
  }

  // Widget coordinates (y from the top) of a world point.
  void widgetPoint(const Coord& world, int& x, int& y) const {
    // The window's y grows upwards and the widget's downwards, hence the flip. World (-10, -10) is
    // window (200, 100), which gives widget (200, 499).
    Coord window = camera.worldTo2DViewport(world);
    x = int(window.x);
    y = HEIGHT - 1 - int(window.y);
  }

  // Returns the composite's answer and leaves result to it, so a test can also see what a miss
  // does to an entity it passed in.
  bool pickAt(GlGraphComposite& composite, const Coord& world, SelectedEntity& result,
              bool nodes = true, bool edges = true) const {
    int x, y;
    widgetPoint(world, x, y);
    return composite.pickNodesEdges(camera, x, y, nodes, edges, result);
  }
};

}  // namespace

TEST_F(PickFixture, NodeEdgeAndEmptySpace) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(-10, -10), hit));
  EXPECT_EQ(hit.getEntityType(), SelectedEntity::NODE_SELECTED);
  EXPECT_EQ(hit.getComplexEntityId(), left.id);
  // 0.2 units inside the top right corner at (12, -8), which is 4 pixels from both sides.
  EXPECT_EQ(hit.getComplexEntity(), &composite);
  // Inside the node's box, away from its centre.
  ASSERT_TRUE(pickAt(composite, Coord(11.8f, -8.2f), hit));
  EXPECT_EQ(hit.getNode(), right);

  // Half way along the edge to the right child, outside both nodes.
  ASSERT_TRUE(pickAt(composite, Coord(5, 0), hit));
  EXPECT_EQ(hit.getEntityType(), SelectedEntity::EDGE_SELECTED);
  EXPECT_EQ(hit.getEdge(), toRight);
  // Two pixels (0.1 units) off the line still hits; a unit off does not.
  ASSERT_TRUE(pickAt(composite, Coord(-5.f, 0.1f), hit));
  EXPECT_EQ(hit.getEdge(), toLeft);

  // Starts with a recognisable id, so that the last check shows a miss leaves the caller's entity
  // as it was.
  SelectedEntity untouched(SelectedEntity::NODE_SELECTED, 42, nullptr);
  EXPECT_FALSE(pickAt(composite, Coord(-5.f, 1.f), untouched));
  // Between the children, whose boxes end at x -8 and begin at x 8.
  EXPECT_FALSE(pickAt(composite, Coord(0, -10), untouched));
  EXPECT_EQ(untouched.getComplexEntityId(), 42u);
}

TEST_F(PickFixture, FlagsLimitWhatIsPicked) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  EXPECT_FALSE(pickAt(composite, Coord(-10, -10), hit, false, false));
  EXPECT_FALSE(pickAt(composite, Coord(5, 0), hit, true, false));
  // The edges start at the root's centre (0, 10), so this point is 1.5 units, or 30 pixels, from
  // the nearest one although it lies in the root's box.
  EXPECT_FALSE(pickAt(composite, Coord(0, 11.5f), hit, false, true));  // in the root, off the edges
  EXPECT_TRUE(pickAt(composite, Coord(0, 11.5f), hit, true, false));
  ASSERT_TRUE(pickAt(composite, Coord(5, 0), hit, false, true));
  EXPECT_EQ(hit.getEdge(), toRight);
}

TEST_F(PickFixture, TopmostOfOverlappingNodesWins) {
  // A fourth node drawn after the others, over the right child.
  node over = graph->addNode();
  graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->setNodeValue(over, Coord(11, -10));
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(10.5f, -10), hit));  // inside both
  EXPECT_EQ(hit.getNode(), over);
  ASSERT_TRUE(pickAt(composite, Coord(8.5f, -10), hit));  // inside the right child only
  EXPECT_EQ(hit.getNode(), right);
}

TEST_F(PickFixture, NodeOverEdgeIsPickedFirst) {
  // The edge from the root ends at the node's centre: the node wins there.
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  // At y -9.5 the edge passes through x = (10 + 9.5) / 2 = 9.75, so the point lies exactly on the
  // line and inside the node's box as well.
  ASSERT_TRUE(pickAt(composite, Coord(9.75f, -9.5f), hit));
  EXPECT_EQ(hit.getNode(), right);
}

TEST_F(PickFixture, RotatedNodeIsPickedByItsTurnedBox) {
  // The box is now x 6 to 14 and y -10.5 to -9.5. Turned by 90 degrees it becomes x 9.5 to 10.5
  // and y -14 to -6, so (13.5, -10) drops out and (10, -6.5) comes in.
  graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setNodeValue(right, Size(8, 1, 1));
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(13.5f, -10), hit, true, false));
  graph->getProperty<DoubleProperty>(names::VIEW_ROTATION)->setNodeValue(right, 90.0);
  EXPECT_FALSE(pickAt(composite, Coord(13.5f, -10), hit, true, false));
  ASSERT_TRUE(pickAt(composite, Coord(10, -6.5f), hit, true, false));
  EXPECT_EQ(hit.getNode(), right);
}

TEST_F(PickFixture, PickFollowsChangesWithoutAFrame) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  ASSERT_TRUE(pickAt(composite, Coord(-10, -10), hit));
  graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT)->setNodeValue(left, Coord(-15, 5));
  // The composite is kept across the changes, so an index left from the first pick would still
  // find the node at its old place.
  EXPECT_FALSE(pickAt(composite, Coord(-10, -10), hit, true, false));
  ASSERT_TRUE(pickAt(composite, Coord(-15, 5), hit));
  EXPECT_EQ(hit.getNode(), left);
  graph->delNode(left);
  // Edges are allowed here, so this also requires that the edge which ended at this point has gone
  // with the node.
  EXPECT_FALSE(pickAt(composite, Coord(-15, 5), hit));
}

TEST_F(PickFixture, CompositeWithoutGraphPicksNothing) {
  GlGraphComposite composite(nullptr);
  SelectedEntity hit;
  // The fixture's own graph has its root at this point, but the composite was given none.
  EXPECT_FALSE(pickAt(composite, Coord(0, 10), hit));
  EXPECT_FALSE(composite.getBoundingBox().isValid());
}

TEST_F(PickFixture, GraphDestroyedBeforeTheComposite) {
  GlGraphComposite composite(graph.get());
  SelectedEntity hit;
  // Picking once before the reset makes the composite use the graph while it exists, so the later
  // miss cannot come from a composite that had not worked yet.
  ASSERT_TRUE(pickAt(composite, Coord(0, 10), hit));
  graph.reset();
  EXPECT_EQ(composite.getGraph(), nullptr);
  EXPECT_FALSE(pickAt(composite, Coord(0, 10), hit));
}

TEST_F(PickFixture, BoundingBoxCoversNodeBoxes) {
  GlGraphComposite composite(graph.get());
  BoundingBox box = composite.getBoundingBox();
  // The extreme centres are -10 and 10 on both axes, widened by the half size of 2.
  EXPECT_EQ(box.min, Coord(-12, -12));
  EXPECT_EQ(box.max, Coord(12, 12));
}

// --- Picking against a brute-force reference --------------------------------

namespace {

// Returns the square of the distance, so callers take the root. The projection t is clamped to the
// segment: for the point (5, 3) and the segment (0, 0) to (4, 0), t is 20/16, cut to 1, and the
// result is 1 + 9 = 10. A segment of no length keeps t at 0 and measures to its one point,
// avoiding a division by zero.
float segmentDistance2(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  float t = l2 > 0.f ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.f, 1.f) : 0.f;
  float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return cx * cx + cy * cy;
}

// Signed distance of (px, py) outside the window quad (negative inside).
float quadDistance(const Coord (&q)[4], float px, float py) {
  // The corners must run counter-clockwise with y upwards: a negative cross product then means the
  // point is right of a side, thus outside. For a square from (0, 0) to (10, 10), the point (12,
  // 5) gives 2 and (9, 5) gives -1.
  bool inside = true;
  float best = 1e30f;
  for (int i = 0; i < 4; ++i) {
    const Coord &a = q[i], &b = q[(i + 1) % 4];
    if ((b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x) < 0.f) inside = false;
    best = std::min(best, std::sqrt(segmentDistance2(px, py, a.x, a.y, b.x, b.y)));
  }
  return inside ? -best : best;
}

// Both row shapes place a node at y -3 times its depth. They differ in x: tidy rows keep subtrees
// apart, while random x lets edges cross. Scatter draws both coordinates at random.
enum class Shape { TidyRows, CrossingRows, Scatter };

// The lists stay in the order of creation, which the reference search takes as the drawing order
// when it lets the last match win.
struct RandomTree {
  std::unique_ptr<Graph> graph{newGraph()};
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// A random recursive tree laid out in rows by depth (x in subtree order, or
// random), or scattered; sizes uniform or random, some nodes turned; a few
// edges bent, or (with holes) none bent and some nodes deleted, so that ids
// and places differ.
RandomTree makeRandomTree(std::mt19937& rng, int count, Shape shape, bool variedSizes,
                          bool holes = false) {
  RandomTree t;
  std::vector<int> parent(count, -1), depth(count, 0);
  std::vector<std::vector<int>> children(count);
  for (int i = 0; i < count; ++i) {
    t.nodes.push_back(t.graph->addNode());
    if (i > 0) {
      // The parent is drawn from the earlier nodes, so there is no cycle and its depth is already
      // known.
      parent[i] = std::uniform_int_distribution<int>(0, i - 1)(rng);
      depth[i] = depth[parent[i]] + 1;
      children[parent[i]].push_back(i);
      t.edges.push_back(t.graph->addEdge(t.nodes[parent[i]], t.nodes[i]));
    }
  }
  std::vector<float> x(count);
  if (shape == Shape::TidyRows) {
    // Leaves at consecutive x, parents centred over their children (planar).
    float next = 0.f;
    // A node is visited twice: the first visit puts it back, marked done, below its children, so
    // that their x is known when its own is computed. A root with two leaves gives them 0 and 1.5
    // and itself gets 0.75.
    std::vector<std::pair<int, bool>> stack{{0, false}};
    while (!stack.empty()) {
      auto [n, done] = stack.back();
      stack.pop_back();
      if (done || children[n].empty()) {
        if (children[n].empty())
          x[n] = next++ * 1.5f;
        else
          x[n] = (x[children[n].front()] + x[children[n].back()]) / 2.f;
        continue;
      }
      stack.push_back({n, true});
      // Pushed in reverse, so that the first child is popped first and the leaves get their x from
      // left to right.
      for (auto c = children[n].rbegin(); c != children[n].rend(); ++c)
        stack.push_back({*c, false});
    }
  }
  std::uniform_real_distribution<float> any(-40.f, 40.f), size(0.2f, 3.f), angle(0.f, 90.f);
  auto* layout = t.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto* sizes = t.graph->getProperty<SizeProperty>(names::VIEW_SIZE);
  auto* rotation = t.graph->getProperty<DoubleProperty>(names::VIEW_ROTATION);
  for (int i = 0; i < count; ++i) {
    Coord p = shape == Shape::Scatter
                  ? Coord(any(rng), any(rng), 0)
                  : Coord(shape == Shape::TidyRows ? x[i] : any(rng), -3.f * float(depth[i]), 0);
    layout->setNodeValue(t.nodes[i], p);
    if (variedSizes) {
      sizes->setNodeValue(t.nodes[i], Size(size(rng), size(rng), 1));
      if (i % 7 == 0) rotation->setNodeValue(t.nodes[i], angle(rng));
    } else {
      sizes->setNodeValue(t.nodes[i], Size(1, 1, 1));
    }
  }
  if (holes) {
    // Deletes nodes 5, 18, 31 and so on, which takes their edges along and leaves a forest. The
    // lists are then pruned without changing their order, since an entry's place still has to tell
    // what is drawn on top.
    for (std::size_t i = 5; i < t.nodes.size(); i += 13) t.graph->delNode(t.nodes[i]);
    auto gone = [&](auto e) { return !t.graph->isElement(e); };
    t.nodes.erase(std::remove_if(t.nodes.begin(), t.nodes.end(), gone), t.nodes.end());
    t.edges.erase(std::remove_if(t.edges.begin(), t.edges.end(), gone), t.edges.end());
    return t;
  }
  // A few edges with a bend.
  for (std::size_t i = 0; i < t.edges.size(); i += 11)
    layout->setEdgeValue(t.edges[i], {Coord(any(rng), any(rng), 0)});
  return t;
}

}  // namespace

TEST(PickReference, EqualsBruteForceOnRandomTreesAndCameras) {
  // A fixed seed, so the same build repeats the same drawings, cameras and probes.
  std::mt19937 rng(20261221);
  const Shape shapes[] = {Shape::TidyRows, Shape::CrossingRows, Shape::Scatter};
  int compared = 0, nodeHits = 0, edgeHits = 0;
  for (Shape shape : shapes)
    for (int variant : {0, 1, 2}) {
      // Uniform sizes, varied sizes, or uniform with holes in the ids.
      RandomTree t = makeRandomTree(rng, 400, shape, variant == 1, variant == 2);
      GlGraphComposite composite(t.graph.get());
      auto* layout = t.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
      auto* sizes = t.graph->getProperty<SizeProperty>(names::VIEW_SIZE);
      auto* rotation = t.graph->getProperty<DoubleProperty>(names::VIEW_ROTATION);
      BoundingBox box = composite.getBoundingBox();
      for (int view = 0; view < 6; ++view) {
        Camera camera(nullptr, true);
        camera.setViewport(Viewport(0, 0, 400, 300));
        camera.fitBox(box);
        // A zoom between 1 and 32, from the whole drawing down to a few nodes.
        camera.setZoomFactor(std::pow(2.0, std::uniform_real_distribution<double>(0, 5)(rng)));
        std::uniform_real_distribution<float> fx(box.min.x, box.max.x), fy(box.min.y, box.max.y);
        camera.setCenter(Coord(fx(rng), fy(rng), 0));
        // Window corners of every node, and every edge's points.
        std::vector<std::array<Coord, 4>> quads;
        // The same corners a node's box has when it is turned about its centre. A size of 8 by 1
        // at 90 degrees takes the corner offset (-4, -0.5) to (0.5, -4). Turning keeps the
        // counter-clockwise order that quadDistance needs.
        for (node n : t.nodes) {
          Coord c = layout->getNodeValue(n);
          Size s = sizes->getNodeValue(n);
          double r = rotation->getNodeValue(n) * M_PI / 180.0;
          float co = float(std::cos(r)), si = float(std::sin(r));
          std::array<Coord, 4> q;
          const float k[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
          for (int i = 0; i < 4; ++i) {
            float dx = k[i][0] * s.getW() / 2, dy = k[i][1] * s.getH() / 2;
            q[i] = camera.worldTo2DViewport(
                Coord(c.x + dx * co - dy * si, c.y + dx * si + dy * co, 0));
          }
          quads.push_back(q);
        }
        std::uniform_int_distribution<int> px(0, 399), py(0, 299);
        for (int probe = 0; probe < 300; ++probe) {
          int x = px(rng), y = py(rng);
          // The probe is the centre of the pixel, with y turned upwards: widget row 0 becomes
          // 299.5 and row 299 becomes 0.5.
          float wx = x + 0.5f, wy = 300.f - (y + 0.5f);
          // Reference: the last node within a pixel of its quad, else the last
          // edge within three pixels; points too close to a limit are skipped.
          int nodeRef = -1, edgeRef = -1;
          bool unsure = false;
          for (std::size_t i = 0; i < quads.size(); ++i) {
            Coord q[4] = {quads[i][0], quads[i][1], quads[i][2], quads[i][3]};
            float d = quadDistance(q, wx, wy);
            // Rounding may differ between this search and the renderer, so a point within 0.02
            // pixels of the outline or of the one-pixel limit has no certain answer. Quads hidden
            // below the final match count here too.
            if (std::fabs(d - 1.f) < 0.02f || std::fabs(d) < 0.02f) unsure = true;
            // No early exit: a later node overwrites an earlier one, as it would be drawn over it.
            if (d <= 1.f) nodeRef = int(i);
          }
          if (nodeRef < 0)
            for (std::size_t i = 0; i < t.edges.size(); ++i) {
              auto [s, d] = t.graph->ends(t.edges[i]);
              // The edge as a chain of points: source centre, bends in order, target centre.
              // Without bends it is one segment.
              std::vector<Coord> points{layout->getNodeValue(s)};
              for (const Coord& b : layout->getEdgeValue(t.edges[i])) points.push_back(b);
              points.push_back(layout->getNodeValue(d));
              float best = 1e30f;
              for (std::size_t k = 0; k + 1 < points.size(); ++k) {
                Coord a = camera.worldTo2DViewport(points[k]);
                Coord b = camera.worldTo2DViewport(points[k + 1]);
                best = std::min(best, std::sqrt(segmentDistance2(wx, wy, a.x, a.y, b.x, b.y)));
              }
              if (std::fabs(best - 3.f) < 0.02f) unsure = true;
              if (best <= 3.f) edgeRef = int(i);
            }
          // The probe's random numbers are already drawn, so skipping it does not shift the later
          // ones.
          if (unsure) continue;
          SelectedEntity hit;
          bool picked = composite.pickNodesEdges(camera, x, y, true, true, hit);
          ++compared;
          if (nodeRef >= 0) {
            ++nodeHits;
            ASSERT_TRUE(picked);
            EXPECT_EQ(hit.getEntityType(), SelectedEntity::NODE_SELECTED);
            EXPECT_EQ(hit.getComplexEntityId(), t.nodes[nodeRef].id);
          } else if (edgeRef >= 0) {
            ++edgeHits;
            ASSERT_TRUE(picked);
            EXPECT_EQ(hit.getEntityType(), SelectedEntity::EDGE_SELECTED);
            EXPECT_EQ(hit.getComplexEntityId(), t.edges[edgeRef].id);
          } else {
            EXPECT_FALSE(picked) << x << "," << y;
          }
        }
      }
    }
  // At most 3 shapes x 3 variants x 6 views x 300 probes = 16200 points are compared. These floors
  // fail the test if too many probes are skipped or too few hit anything.
  EXPECT_GT(compared, 8000);
  EXPECT_GT(nodeHits, 200);
  EXPECT_GT(edgeHits, 200);
}

// More distinct y values than a layered index takes (every node its own row,
// every edge its own band): the rows and bands are still found, by a sort.
TEST(PickReference, ScatteredBeyondTheLevelLimit) {
  std::mt19937 rng(7);
  std::unique_ptr<Graph> graph{newGraph()};
  const int count = 70000;
  std::vector<node> nodes;
  graph->addNodes(count, &nodes);
  std::vector<std::pair<node, node>> ends;
  for (int i = 1; i < count; ++i)
    ends.emplace_back(nodes[std::uniform_int_distribution<int>(0, i - 1)(rng)], nodes[i]);
  graph->addEdges(ends);
  auto* layout = graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  // x at random, y all different (a shuffled ladder).
  std::uniform_real_distribution<float> any(-1000.f, 1000.f);
  std::vector<int> step(count);
  // Each step occurs once, so the y values are all different, 0.025 apart from -875 up to 874.975.
  // A node is 0.5 high and thus overlaps the heights of many neighbouring rows, so a pick has to
  // look beyond a single row.
  std::iota(step.begin(), step.end(), 0);
  std::shuffle(step.begin(), step.end(), rng);
  std::vector<Coord> where(count);
  for (int i = 0; i < count; ++i) {
    where[i] = Coord(any(rng), 0.025f * float(step[i]) - 875.f, 0);
    layout->setNodeValue(nodes[i], where[i]);
  }
  graph->getProperty<SizeProperty>(names::VIEW_SIZE)->setAllNodeValue(Size(0.5f, 0.5f, 1));
  GlGraphComposite composite(graph.get());
  auto* renderer = dynamic_cast<GlVertexArrayGraphRenderer*>(composite.getRenderer());
  // Builds the index without drawing a frame, so that the row count can be read before the first
  // pick.
  renderer->update(*composite.getInputData());
  EXPECT_EQ(renderer->getRowCount(), std::size_t(count));
  Camera camera(nullptr, true);
  camera.setViewport(Viewport(0, 0, 400, 300));
  int picked = 0;
  for (int probe = 0; probe < 40; ++probe) {
    // Close on one node, 20 pixels a unit: it is the only node under its centre.
    int target = std::uniform_int_distribution<int>(0, count - 1)(rng);
    camera.fitBox(
        BoundingBox(where[target] - Coord(10, 7.5f, 0), where[target] + Coord(10, 7.5f, 0)));
    // Boxes reach 0.25 from their centres, so a centre more than 1 unit away in x or y leaves at
    // least 0.75 units, or 15 pixels, between the probe and that box. Targets with a closer
    // neighbour are left out, since that neighbour might be the right answer.
    bool alone = true;
    for (int i = 0; i < count && alone; ++i)
      alone = i == target || std::max(std::fabs(where[i].x - where[target].x),
                                      std::fabs(where[i].y - where[target].y)) > 1.f;
    if (!alone) continue;
    Coord w = camera.worldTo2DViewport(where[target]);
    SelectedEntity hit;
    // The target sits in the middle of the view, about window (200, 150), and 299 minus the
    // window's y is the widget row in a view 300 pixels high.
    ASSERT_TRUE(composite.pickNodesEdges(camera, int(w.x), 299 - int(w.y), true, false, hit));
    EXPECT_EQ(hit.getComplexEntityId(), nodes[target].id);
    ++picked;
  }
  // 70000 nodes over 2000 by 1750 units put about 0.08 others in the 2 by 2 square around a
  // target, so roughly 37 of the 40 probes should be usable.
  EXPECT_GT(picked, 30);
}
