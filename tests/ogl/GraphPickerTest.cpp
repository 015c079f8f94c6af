// The picker against a plain scan of the drawing, without GL: at random
// window points it finds the last drawn node whose box is within a pixel,
// else the last edge within three pixels, through an axis-aligned camera
// (searching the rows and bands near the point) and a turned one (scanning).
#include <gtest/gtest.h>

#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/SizeProperty.h>
#include <algorithm>
#include <cmath>
#include <random>

#include "Geometry.h"
#include "GraphPicker.h"
#include "PartsFixture.h"

using namespace vornis;
using namespace vornis::testsupport;

namespace {

using vornis::testsupport::distanceToSegment;

constexpr int WIDTH = 800, HEIGHT = 600;

// The scan: the last node (by slot) within a pixel of its window box, else
// the last edge (by place) within three pixels.
struct Scan {
  const IndexedDrawing& d;
  const WindowMapping& mapping;

  bool node(float x, float y, unsigned int& id) const {
    const auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    const auto* size = d.graph->getProperty<SizeProperty>(names::VIEW_SIZE);
    unsigned int best = node::INVALID_ID;
    for (vornis::node n : d.nodes) {
      const Coord c = layout->getNodeValue(n);
      const Size s = size->getNodeValue(n);
      // The box's corners in the window, and the point's distance to it.
      const float hw = s.getW() / 2, hh = s.getH() / 2;
      const Coord corner[4] = {Coord(c.x - hw, c.y - hh, c.z), Coord(c.x + hw, c.y - hh, c.z),
                               Coord(c.x + hw, c.y + hh, c.z), Coord(c.x - hw, c.y + hh, c.z)};
      double qx[4], qy[4];
      for (int i = 0; i < 4; ++i) {
        float wx, wy;
        mapping.toWindow(corner[i], wx, wy);
        qx[i] = wx, qy[i] = wy;
      }
      bool inside = true;
      double distance = 1e9;
      for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        inside = inside && (qx[j] - qx[i]) * (y - qy[i]) - (qy[j] - qy[i]) * (x - qx[i]) >= 0;
        distance = std::min(distance, distanceToSegment(x, y, qx[i], qy[i], qx[j], qy[j]));
      }
      const bool hit = inside || distance <= 1.0;
      const unsigned int slot = d.index.nodes.ids.placeOf(n.id);
      if (hit && (best == node::INVALID_ID || slot > best)) best = slot;
    }
    if (best == node::INVALID_ID) return false;
    id = d.index.nodes.ids.idOf(best);
    return true;
  }
  bool edge(float x, float y, unsigned int& id) const {
    const auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    unsigned int best = node::INVALID_ID;
    forEach(d.graph->getEdges(), [&](vornis::edge e) {
      const auto ends = d.graph->ends(e);
      float ax, ay, bx, by;
      mapping.toWindow(layout->getNodeValue(ends.first), ax, ay);
      mapping.toWindow(layout->getNodeValue(ends.second), bx, by);
      const unsigned int place = d.index.edges.ids.placeOf(e.id);
      if (distanceToSegment(x, y, ax, ay, bx, by) <= 3.0 &&
          (best == node::INVALID_ID || place > best))
        best = place;
    });
    if (best == node::INVALID_ID) return false;
    id = d.index.edges.ids.idOf(best);
    return true;
  }
};

// Near misses of the 1-pixel and 3-pixel tolerances may go either way in
// float arithmetic: such points are skipped.
bool onABoundary(const Scan& scan, float x, float y) {
  unsigned int a, b;
  for (float dx : {-0.01f, 0.01f})
    for (float dy : {-0.01f, 0.01f}) {
      const bool hitA = scan.node(x, y, a), hitB = scan.node(x + dx, y + dy, b);
      if (hitA != hitB || (hitA && a != b)) return true;
      const bool edgeA = scan.edge(x, y, a), edgeB = scan.edge(x + dx, y + dy, b);
      if (edgeA != edgeB || (edgeA && a != b)) return true;
    }
  return false;
}

TEST(GraphPicker, FindsWhatAScanFinds) {
  std::mt19937 random(17);
  Drawing drawing = tidyTree(600, random, 10.f, 2.f);
  // Some nodes overlap their neighbours: the last drawn wins.
  IndexedDrawing d(drawing, 1.f);
  auto* size = d.graph->getProperty<SizeProperty>(names::VIEW_SIZE);
  for (std::size_t i = 0; i < d.nodes.size(); i += 13)
    size->setNodeValue(d.nodes[i], Size(5, 3, 1));
  d.rebuild();
  const LevelIndex& index = d.index;
  const BoundingBox& whole = index.box;
  const Coord middle = whole.center();
  for (int view = 0; view < 3; ++view) {
    // The whole tree; a part at about 10 pixels a unit; the same part turned.
    Camera camera =
        view == 0 ? cameraOn(whole, WIDTH, HEIGHT)
                  : cameraOn(BoundingBox(middle - Coord(40, 30, 0), middle + Coord(40, 30, 0)),
                             WIDTH, HEIGHT);
    if (view == 2) camera.setUp(Coord(0.3f, 1.f, 0.f));
    const WindowMapping mapping(camera);
    ASSERT_EQ(mapping.axes().aligned, view != 2);
    const GraphPicker picker(index, mapping);
    const Scan scan{d, mapping};
    std::uniform_real_distribution<float> x(0.f, WIDTH), y(0.f, HEIGHT);
    int nodes = 0, edges = 0;
    for (int probe = 0; probe < 1500; ++probe) {
      const float px = x(random), py = y(random);
      if (onABoundary(scan, px, py)) continue;
      unsigned int expected = 0, got = 0;
      const bool hit = scan.node(px, py, expected);
      ASSERT_EQ(picker.pickNode(px, py, got), hit) << view << ": " << px << ", " << py;
      if (hit) {
        EXPECT_EQ(got, expected) << view << ": " << px << ", " << py;
        ++nodes;
        continue;
      }
      const bool near = scan.edge(px, py, expected);
      ASSERT_EQ(picker.pickEdge(px, py, got), near) << view << ": " << px << ", " << py;
      if (near) {
        EXPECT_EQ(got, expected) << view << ": " << px << ", " << py;
        ++edges;
      }
    }
    EXPECT_GT(nodes, 20) << view;
    EXPECT_GT(edges, 20) << view;
  }
}

}  // namespace
