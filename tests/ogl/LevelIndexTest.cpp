// The level index, built from a graph without GL, against a plain model of
// the drawing: every drawable node once in its row, rows and bands in
// order, ids both ways, subtree weights, and the band crossings a frame and
// a pick search by bisection.
#include <gtest/gtest.h>

#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <tuple>

#include "PartsFixture.h"

using namespace vornis;
using namespace vornis::testsupport;

namespace {

struct Case {
  const char* name;
  unsigned int nodes;
  // Changes to the drawing or graph before the index is built again.
  void (*change)(IndexedDrawing& d, std::mt19937& random);
  // The drawing, a random layered tree when null.
  Drawing (*make)(unsigned int count, std::mt19937& random) = nullptr;
};

Drawing drawingOf(const Case& c, std::mt19937& random) {
  return c.make ? c.make(c.nodes, random) : randomLayeredTree(c.nodes, random);
}

// A tidy drawing whose ids go level by level, left to right, as a viewer's
// importer lists a tree: rows come as long runs already in x order.
Drawing levelByLevel(unsigned int count, std::mt19937& random) {
  const Drawing tidy = tidyTree(count, random);
  std::vector<unsigned int> order(count);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](unsigned int a, unsigned int b) {
    const Coord &p = tidy.position[a], &q = tidy.position[b];
    return p.y != q.y ? p.y > q.y : p.x < q.x;
  });
  std::vector<int> newId(count);
  for (unsigned int i = 0; i < count; ++i) newId[order[i]] = int(i);
  Drawing d;
  d.parents.resize(count);
  d.position.resize(count);
  for (unsigned int i = 0; i < count; ++i) {
    d.parents[newId[i]] = tidy.parents[i] < 0 ? -1 : newId[tidy.parents[i]];
    d.position[newId[i]] = tidy.position[i];
  }
  return d;
}

// Some nodes get no drawable position: they and their edges are left out,
// and the slots no longer follow the ids.
void dropSome(IndexedDrawing& d, std::mt19937& random) {
  auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (std::size_t i = 1; i < d.nodes.size(); i += 7)
    layout->setNodeValue(d.nodes[i], Coord(nan, nan, nan));
}

// Every node on a row of its own (more rows than a layered index takes).
void everyNodeItsOwnRow(IndexedDrawing& d, std::mt19937& random) {
  auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  std::uniform_real_distribution<float> coordinate(-1000.f, 1000.f);
  for (node n : d.nodes) layout->setNodeValue(n, Coord(coordinate(random), coordinate(random)));
}

// Some edges bend: they are loose, in no band.
void bendSome(IndexedDrawing& d, std::mt19937& random) {
  auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  std::vector<edge> edges;
  forEach(d.graph->getEdges(), [&](edge e) { edges.push_back(e); });
  for (std::size_t i = 0; i < edges.size(); i += 5)
    layout->setEdgeValue(edges[i], {Coord(float(i), 3.f, 0.f)});
}

// Nodes at two depths: not flat, the centres are kept.
void twoDepths(IndexedDrawing& d, std::mt19937& random) {
  auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  for (std::size_t i = 0; i < d.nodes.size(); i += 3) {
    Coord c = layout->getNodeValue(d.nodes[i]);
    layout->setNodeValue(d.nodes[i], Coord(c.x, c.y, 1.f));
  }
}

// The root at the bottom, children above their parents.
void upsideDown(IndexedDrawing& d, std::mt19937& random) {
  auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  for (node n : d.nodes) {
    Coord c = layout->getNodeValue(n);
    layout->setNodeValue(n, Coord(c.x, -c.y, c.z));
  }
}

// Nodes of a row a float step or two apart: their order rests on every bit.
Drawing nearlyCoincident(unsigned int count, std::mt19937& random) {
  Drawing d = randomLayeredTree(count, random, 10.f, 1e-4f);
  for (Coord& p : d.position) p = Coord(p.x + 1000.f, p.y, p.z);
  return d;
}

const Case CASES[] = {
    {"layered", 3000, nullptr},
    {"someUndrawable", 3000, dropSome},
    {"notLayered", 70000, everyNodeItsOwnRow},
    {"bent", 3000, bendSome},
    {"notFlat", 3000, twoDepths},
    {"upsideDown", 3000, upsideDown},
    {"levelByLevel", 3000, nullptr, levelByLevel},
    {"nearlyCoincident", 3000, nullptr, nearlyCoincident},
    // Enough elements to be numbered and sorted on several threads.
    {"layeredLarge", 300000, nullptr},
    {"notLayeredLarge", 300000, everyNodeItsOwnRow},
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class LevelIndexModel : public ::testing::TestWithParam<Case> {};

// The centre of every slot, from the rows.
std::vector<Coord> centresFromRows(const LevelIndex& index) {
  std::vector<Coord> centres(index.nodes.count,
                             Coord(std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f));
  for (const LevelIndex::Row& row : index.rows)
    for (unsigned int k = row.first; k < row.last; ++k)
      centres[index.rowOrder[k]] = index.rowCentre(row, k);
  return centres;
}

TEST_P(LevelIndexModel, HoldsEveryDrawableElementOnceInOrder) {
  const Case& c = GetParam();
  std::mt19937 random(7);
  IndexedDrawing d(drawingOf(c, random));
  if (c.change) {
    c.change(d, random);
    d.rebuild();
  }
  const LevelIndex& index = d.index;
  const auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto drawable = [&](node n) {
    const Coord p = layout->getNodeValue(n);
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  };

  // Nodes: each drawable node once, found by its id, at its position.
  std::size_t expected = 0;
  for (node n : d.nodes) expected += drawable(n);
  ASSERT_EQ(index.nodes.count, expected);
  const std::vector<Coord> centres = centresFromRows(index);
  for (node n : d.nodes) {
    const unsigned int slot = index.nodes.ids.placeOf(n.id);
    if (!drawable(n)) {
      EXPECT_EQ(slot, node::INVALID_ID) << n.id;
      continue;
    }
    ASSERT_NE(slot, node::INVALID_ID) << n.id;
    EXPECT_EQ(index.nodes.ids.idOf(slot), n.id);
    const Coord p = layout->getNodeValue(n);
    EXPECT_EQ(centres[slot].x, p.x);
    EXPECT_EQ(centres[slot].y, p.y);
    EXPECT_EQ(centres[slot].z, p.z);
  }
  EXPECT_EQ(index.nodes.ids.placeOf(unsigned(d.nodes.size()) + 5), node::INVALID_ID);

  // Rows: by y, each by x then slot, covering the slots once.
  ASSERT_EQ(index.rowOrder.size(), expected);
  std::vector<int> seen(expected, 0);
  for (std::size_t r = 0; r < index.rows.size(); ++r) {
    const LevelIndex::Row& row = index.rows[r];
    if (r > 0) EXPECT_LT(index.rows[r - 1].y, row.y);
    if (r > 0) EXPECT_EQ(index.rows[r - 1].last, row.first);
    for (unsigned int k = row.first; k < row.last; ++k) {
      ++seen[index.rowOrder[k]];
      if (k > row.first)
        EXPECT_LT(std::make_pair(index.rowX[k - 1], index.rowOrder[k - 1]),
                  std::make_pair(index.rowX[k], index.rowOrder[k]));
    }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(expected));

  // Edges: those between drawable nodes; the straight ones once in the
  // band of their ends' heights, by lower x, upper x, place.
  std::size_t edges = 0, bent = 0;
  forEach(d.graph->getEdges(), [&](edge e) {
    const auto ends = d.graph->ends(e);
    if (!drawable(ends.first) || !drawable(ends.second)) {
      EXPECT_EQ(index.edges.ids.placeOf(e.id), node::INVALID_ID);
      return;
    }
    ++edges;
    const unsigned int place = index.edges.ids.placeOf(e.id);
    ASSERT_NE(place, node::INVALID_ID);
    EXPECT_EQ(index.edges.ids.idOf(place), e.id);
    bent += !layout->getEdgeValue(e).empty();
  });
  EXPECT_EQ(index.edges.count, edges);
  EXPECT_EQ(index.edges.loose.size(), bent);
  EXPECT_EQ(index.bandOrder.size(), edges - bent);
  std::vector<int> inBand(edges, 0);
  for (std::size_t b = 0; b < index.bands.size(); ++b) {
    const LevelIndex::Band& band = index.bands[b];
    if (b > 0)
      EXPECT_LT(std::make_pair(index.bands[b - 1].low, index.bands[b - 1].high),
                std::make_pair(band.low, band.high));
    bool monotone = true;
    for (unsigned int k = band.first; k < band.last; ++k) {
      const unsigned int place = index.bandOrder[k];
      ++inBand[place];
      const auto ends = d.graph->ends(edge(index.edges.ids.idOf(place)));
      Coord a = layout->getNodeValue(ends.first), z = layout->getNodeValue(ends.second);
      if (a.y > z.y || (a.y == z.y && a.x > z.x)) std::swap(a, z);
      EXPECT_EQ(a.y, band.low);
      EXPECT_EQ(z.y, band.high);
      EXPECT_EQ(index.bandA[k], a.x);
      EXPECT_EQ(index.bandB[k], z.x);
      if (k > band.first) {
        EXPECT_LT(std::make_tuple(index.bandA[k - 1], index.bandB[k - 1], index.bandOrder[k - 1]),
                  std::make_tuple(index.bandA[k], index.bandB[k], place));
        monotone = monotone && index.bandB[k - 1] <= index.bandB[k];
      }
    }
    EXPECT_EQ(band.monotone, monotone) << b;
  }
  for (unsigned int i : index.edges.loose) ++inBand[i];
  EXPECT_EQ(std::count(inBand.begin(), inBand.end(), 1), std::ptrdiff_t(edges));
}

TEST_P(LevelIndexModel, WeighsEachNodeByItsDrawnSubtree) {
  const Case& c = GetParam();
  std::mt19937 random(11);
  const Drawing drawing = drawingOf(c, random);
  IndexedDrawing d(drawing);
  if (c.change) {
    c.change(d, random);
    d.rebuild();
  }
  const auto* layout = d.graph->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  auto drawable = [&](unsigned int i) { return std::isfinite(layout->getNodeValue(d.nodes[i]).x); };
  // Children after their parents (a random recursive tree): sizes from the leaves up.
  std::vector<float> weight(c.nodes, 1.f);
  std::vector<bool> parent(c.nodes, false);
  for (unsigned int i = c.nodes; i-- > 1;) {
    const int p = drawing.parents[i];
    if (!drawable(i) || !drawable(unsigned(p))) continue;
    weight[p] += weight[i];
    parent[p] = true;
  }
  for (unsigned int i = 0; i < c.nodes; ++i) {
    if (!drawable(i)) continue;
    const unsigned int slot = d.index.nodes.ids.placeOf(d.nodes[i].id);
    EXPECT_EQ(d.index.nodes.weight[slot], weight[i]) << i;
    EXPECT_EQ(d.index.nodes.isParent[slot], parent[i]) << i;
  }
}

TEST_P(LevelIndexModel, BandCrossingsAreThoseOfAScan) {
  const Case& c = GetParam();
  std::mt19937 random(13);
  IndexedDrawing d(drawingOf(c, random));
  if (c.change) {
    c.change(d, random);
    d.rebuild();
  }
  const LevelIndex& index = d.index;
  const BoundingBox box = index.box;
  std::uniform_real_distribution<double> x(box.min.x - 5.0, box.max.x + 5.0),
      y(box.min.y - 5.0, box.max.y + 5.0), size(0.0, 50.0);
  for (int probe = 0; probe < 200; ++probe) {
    const double x0 = x(random), y0 = y(random), x1 = x0 + size(random), y1 = y0 + size(random);
    for (const LevelIndex::Band& band : index.bands) {
      const LevelIndex::Crossing crossing = index.crossing(band, x0, x1, y0, y1);
      const bool inHeight = !(band.high < y0 || band.low > y1);
      for (unsigned int k = band.first; k < band.last; ++k) {
        const bool found = inHeight && k >= crossing.first && k < crossing.end &&
                           index.crosses(crossing, k, x0, x1);
        // The scan: the edge's part between the heights of the box crosses it.
        bool crosses = false;
        if (inHeight) {
          const double span = double(band.high) - band.low;
          const double s0 = span > 0 ? std::clamp((y0 - band.low) / span, 0.0, 1.0) : 0.0;
          const double s1 = span > 0 ? std::clamp((y1 - band.low) / span, 0.0, 1.0) : 1.0;
          const double a = index.bandA[k] + (double(index.bandB[k]) - index.bandA[k]) * s0;
          const double b = index.bandA[k] + (double(index.bandB[k]) - index.bandA[k]) * s1;
          crosses = std::max(a, b) >= x0 && std::min(a, b) <= x1;
        }
        ASSERT_EQ(found, crosses) << "band " << (&band - index.bands.data()) << " place " << k;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Drawings, LevelIndexModel, ::testing::ValuesIn(CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelIndex, FlatDrawingKeepsNeitherCentresNorEdgeEnds) {
  std::mt19937 random(3);
  IndexedDrawing d(randomLayeredTree(500, random));
  EXPECT_TRUE(d.index.nodes.flat);
  EXPECT_TRUE(d.index.nodes.centre.empty());
  EXPECT_TRUE(d.index.edges.ends.empty());
  EXPECT_TRUE(d.index.nodes.ids.isIdentity());
  EXPECT_EQ(d.index.nodes.half.size(), 0u);  // one size for all
}

TEST(LevelIndex, WithoutAGraphIsEmpty) {
  std::mt19937 random(3);
  IndexedDrawing d(randomLayeredTree(50, random));
  GlGraphInputData none(nullptr);
  LevelIndexBuilder::build(none, d.index);
  EXPECT_EQ(d.index.nodes.count, 0u);
  EXPECT_TRUE(d.index.rows.empty());
  EXPECT_TRUE(d.index.bands.empty());
  EXPECT_FALSE(d.index.box.isValid());
}

}  // namespace
