// Placement of the frame's graph labels, without GL: rows of sibling nodes
// in window pixels, a measure of 0.6 pixel size per character.
#include <gtest/gtest.h>

#include <vornis/GlLabelBoard.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "LabelMeasure.h"

using namespace vornis;

namespace {

using vornis::testsupport::characters;
using vornis::testsupport::fakeWidth;

const Viewport view(0, 0, 800, 600);
const std::string ELLIPSIS = "\xE2\x80\xA6";

// One row of nodes of a size, at the given centres.
struct RowSpec {
  std::vector<float> centres;
  float y, nodeSize;
  // Handed out to the nodes in turn, wrapping round when there are fewer texts than centres. Must
  // not be empty, since candidate() takes an index modulo its size.
  std::vector<std::string> texts;
  std::vector<double> weights;  // empty: all 1
  // Decides in which of place()'s two passes the row is submitted, and thereby which ids its nodes
  // get.
  bool overlay;
};

struct Row {
  const char* name;
  std::vector<RowSpec> rows;
};

// Builds the label request of node i: a square of side nodeSize around its centre, in window
// pixels.
GlLabelBoard::Candidate candidate(const RowSpec& r, std::size_t i, unsigned int id) {
  GlLabelBoard::Candidate c;
  c.text = r.texts[i % r.texts.size()];
  float half = r.nodeSize / 2.f;
  c.left = r.centres[i] - half;
  c.right = r.centres[i] + half;
  c.bottom = r.y - half;
  c.top = r.y + half;
  // Nodes of one RowSpec share this key because they share y; the mixed case gives 400 and 300.
  c.row = int(r.y);
  c.weight = r.weights.empty() ? 1.0 : r.weights[i % r.weights.size()];
  c.roomBelow = 120.f;
  c.id = id;
  return c;
}

std::vector<float> spaced(float first, float step, int count) {
  std::vector<float> v;
  for (int i = 0; i < count; ++i) v.push_back(first + step * float(i));
  return v;
}

// Ids run on across both passes, scene rows first whatever their order in the list. In the mixed
// case the lower row, a scene row, gets 0 to 17 and the upper one 18 to 23. Tests that map an id
// back to its node depend on this numbering.
void place(GlLabelBoard& board, const std::vector<RowSpec>& rows) {
  board.beginScene();
  unsigned int id = 0;
  for (const RowSpec& r : rows)
    if (!r.overlay)
      for (std::size_t i = 0; i < r.centres.size(); ++i) board.submit(candidate(r, i, id++));
  board.beginOverlay();
  for (const RowSpec& r : rows)
    if (r.overlay)
      for (std::size_t i = 0; i < r.centres.size(); ++i) board.submit(candidate(r, i, id++));
  board.place(view);
}

// The comparisons are strict, so boxes that merely share an edge do not overlap.
bool overlap(const GlLabelBoard::Placed& a, const GlLabelBoard::Placed& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

}  // namespace

TEST(LabelBoard, RowsOfSiblings) {
  const Row cases[] = {
      {"short names, roomy", {{spaced(100, 150, 5), 300, 10, {"Ants", "Bees"}, {}, true}}},
      {"long names, roomy",
       {{spaced(100, 150, 5), 300, 10, {"A rather long name of a folder somewhere"}, {}, true}}},
      {"crowded", {{spaced(20, 9, 80), 300, 4, {"Element"}, {}, true}}},
      {"big nodes", {{spaced(100, 200, 4), 300, 80, {"Inside", "Also inside"}, {}, true}}},
      {"mixed sizes and two rows",
       {{spaced(100, 120, 6), 400, 30, {"Upper row"}, {}, true},
        {spaced(50, 40, 18), 300, 8, {"Lower row name"}, {}, false}}},
  };
  for (const Row& row : cases) {
    SCOPED_TRACE(row.name);
    GlLabelBoard board(&fakeWidth);
    place(board, row.rows);
    const auto& placed = board.getPlaced();
    ASSERT_FALSE(placed.empty());
    std::map<int, int> sizeOfRow;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const auto& p = placed[i];
      EXPECT_GE(p.pixels, GlLabelBoard::MIN_PIXELS);
      EXPECT_LE(p.pixels, GlLabelBoard::MAX_PIXELS);
      EXPECT_GE(p.left, 0.f);
      EXPECT_LE(p.right, 800.f);
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(p, placed[j])) << p.text;
      // Elided text ends with the mark and is a prefix of a candidate's text.
      bool elided = p.text.size() >= 3 && p.text.compare(p.text.size() - 3, 3, ELLIPSIS) == 0;
      bool whole = false, prefix = false;
      for (const RowSpec& r : row.rows)
        for (const std::string& t : r.texts) {
          whole = whole || t == p.text;
          prefix = prefix ||
                   (elided && t.compare(0, p.text.size() - 3, p.text, 0, p.text.size() - 3) == 0);
        }
      EXPECT_TRUE(whole || prefix) << p.text;
      // The box holds the text at its size.
      float length = p.vertical ? p.top - p.bottom : p.right - p.left;
      EXPECT_GE(length + 0.5f, float(fakeWidth(p.text, p.pixels))) << p.text;
    }
    // One size per row: the ids tell the row (scene first, then overlay, in order).
    std::map<int, std::set<int>> sizes;
    for (const auto& p : placed) {
      unsigned int id = p.id;
      int r = 0;
      std::vector<const RowSpec*> order;
      for (const RowSpec& s : row.rows)
        if (!s.overlay) order.push_back(&s);
      for (const RowSpec& s : row.rows)
        if (s.overlay) order.push_back(&s);
      while (id >= order[r]->centres.size()) id -= unsigned(order[r++]->centres.size());
      sizes[r].insert(p.pixels);
    }
    for (const auto& s : sizes) EXPECT_EQ(s.second.size(), 1u) << "row " << s.first;
  }
}

TEST(LabelBoard, RoomyShortNamesAreWholeAndCrowdedOnesElidedOrTurned) {
  GlLabelBoard roomy(&fakeWidth);
  place(roomy, {{spaced(100, 150, 5), 300, 10, {"Ants"}, {}, true}});
  ASSERT_EQ(roomy.getPlaced().size(), 5u);
  for (const auto& p : roomy.getPlaced()) EXPECT_EQ(p.text, "Ants");

  // Context labels between close siblings (the end ones have the window's
  // edge as room and are left out).
  GlLabelBoard crowded(&fakeWidth);
  place(crowded, {{spaced(100, 30, 10), 300, 4, {"A name too long for thirty pixels"}, {}, false}});
  const auto& placed = crowded.getPlaced();
  ASSERT_GT(placed.size(), 4u);
  for (const auto& p : placed) {
    if (p.id > 0 && p.id < 9) {
      EXPECT_TRUE(p.vertical || p.text.find(ELLIPSIS) != std::string::npos) << p.text;
    }
  }
}

TEST(LabelBoard, BigNodesHoldTheirLabelInside) {
  GlLabelBoard board(&fakeWidth);
  place(board, {{spaced(100, 200, 3), 300, 80, {"Box"}, {}, true}});
  ASSERT_EQ(board.getPlaced().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& p = board.getPlaced()[i];
    // Computed from the id, so the test does not depend on the order in which labels were placed.
    float centre = 100.f + 200.f * float(p.id);
    EXPECT_GT(p.left, centre - 40.f);
    EXPECT_LT(p.right, centre + 40.f);
    EXPECT_GT(p.bottom, 260.f);
    EXPECT_LT(p.top, 340.f);
    EXPECT_EQ(p.pixels, GlLabelBoard::MAX_PIXELS);  // 80-pixel nodes: the largest size
  }
}

TEST(LabelBoard, OverlayWinsOverContextAndHeavyOverLight) {
  // The same places twice: the overlay's nodes and the scene's under them.
  std::vector<float> xs = spaced(100, 14, 20);
  GlLabelBoard board(&fakeWidth);
  place(board, {{xs, 300, 4, {"Context label"}, {}, false},
                {spaced(107, 14, 20), 300, 4, {"Overlay label"}, {}, true}});
  int overlay = 0, context = 0;
  for (const auto& p : board.getPlaced()) {
    (p.overlay ? overlay : context)++;
    if (!p.overlay) {
      EXPECT_EQ(p.color, GlLabelBoard::dimmed());
    }
  }
  EXPECT_GT(overlay, 0);
  EXPECT_GT(overlay, context);

  // Siblings fighting for one place: the heaviest keeps its whole name.
  GlLabelBoard weights(&fakeWidth);
  place(weights, {{spaced(300, 12, 3), 300, 4, {"Contested name"}, {1.0, 50.0, 2.0}, true}});
  bool heavyWhole = false;
  for (const auto& p : weights.getPlaced())
    if (p.id == 1) heavyWhole = p.text == "Contested name";
  EXPECT_TRUE(heavyWhole);
}

TEST(LabelBoard, TheSameNodeIsLabelledOnceAndReservedBoxesStayFree) {
  GlLabelBoard board(&fakeWidth);
  board.beginScene();
  GlLabelBoard::Candidate c;
  c.text = "Twice";
  c.left = 395;
  c.right = 405;
  c.bottom = 295;
  c.top = 305;
  c.id = 7;
  // The same candidate, id 7, goes into both passes; the single label left must be the overlay's.
  board.submit(c);
  board.beginOverlay();
  board.submit(c);
  board.place(view);
  ASSERT_EQ(board.getPlaced().size(), 1u);
  EXPECT_TRUE(board.getPlaced()[0].overlay);

  // A reserved box (a 2D text of the overlay) over the whole window: nothing fits.
  board.beginOverlay();
  board.reserve(0, 0, 800, 600);
  board.submit(c);
  board.place(view);
  EXPECT_TRUE(board.getPlaced().empty());
}

// Wherever nodes crowd, in every cell of the board's occupancy grid (the
// edge cells included, which a window whose size is no multiple of a cell
// leaves narrower): no two labels placed overlap, nor does one overlap a
// reserved box. Crowded rows of small nodes at random places, scene and
// overlay, in windows of several sizes and offsets.
TEST(LabelBoard, NoTwoLabelsOverlapInAnyCellOfTheWindow) {
  const Viewport windows[] = {Viewport(0, 0, 800, 600), Viewport(0, 0, 801, 599),
                              Viewport(37, 11, 250, 70), Viewport(0, 0, 40, 40)};
  std::mt19937 random(2024);
  for (const Viewport& window : windows) {
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(std::to_string(window.width) + "x" + std::to_string(window.height) + ", round " +
                   std::to_string(round));
      GlLabelBoard board(&fakeWidth);
      board.beginScene();
      std::uniform_real_distribution<float> x(float(window.x) - 10.f,
                                              float(window.x + window.width) + 10.f);
      std::uniform_real_distribution<float> y(float(window.y), float(window.y + window.height));
      std::uniform_int_distribution<int> length(1, 6), side(2, 14);
      const int count = 60;
      for (int i = 0; i < count; ++i) {
        if (i == count / 2) board.beginOverlay();
        GlLabelBoard::Candidate c;
        c.text = std::string(std::size_t(length(random)), char('a' + i % 26));
        const float cx = x(random), cy = y(random), half = float(side(random)) / 2.f;
        c.left = cx - half;
        c.right = cx + half;
        c.bottom = cy - half;
        c.top = cy + half;
        c.row = int(cy) / 8;  // a few nodes share a row
        c.weight = double(i % 7);
        c.roomBelow = 30.f;
        c.id = unsigned(i);
        board.submit(c);
      }
      // Reserved: the window's last column of 9 pixels.
      const float reservedLeft = float(window.x + window.width - 9);
      board.reserve(reservedLeft, float(window.y), float(window.x + window.width),
                    float(window.y + window.height));
      const auto& placed = board.place(window);
      EXPECT_FALSE(placed.empty());
      for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j)
          EXPECT_FALSE(overlap(placed[i], placed[j]))
              << placed[i].text << " at [" << placed[i].left << ", " << placed[i].right << "] x ["
              << placed[i].bottom << ", " << placed[i].top << "] and " << placed[j].text << " at ["
              << placed[j].left << ", " << placed[j].right << "] x [" << placed[j].bottom << ", "
              << placed[j].top << "]";
        EXPECT_LE(placed[i].right, reservedLeft + 0.01f)
            << placed[i].text << " on the reserved box";
      }
    }
  }
}

// Two labels that could only take the same place at the window's right
// edge, in its last cell: one of them gives way.
TEST(LabelBoard, LabelsInTheLastCellOfTheWindowDoNotOverlap) {
  for (float right : {800.f, 790.f, 775.f}) {
    SCOPED_TRACE("nodes ending at " + std::to_string(right));
    GlLabelBoard board(&fakeWidth);
    board.beginScene();
    for (unsigned i = 0; i < 2; ++i) {
      GlLabelBoard::Candidate c;
      c.text = "ab";
      c.left = right - 20.f;
      c.right = right;
      c.bottom = 300.f + float(i);
      c.top = 318.f + float(i);
      c.row = 300;
      c.roomBelow = 20.f;
      c.id = i;
      board.submit(c);
    }
    const auto& placed = board.place(view);
    ASSERT_FALSE(placed.empty());
    if (placed.size() == 2) {
      EXPECT_FALSE(overlap(placed[0], placed[1]));
    }
  }
}

TEST(LabelBoard, HugeTextsAreCutBeforeMeasuring) {
  std::string huge(50 * 1024 * 1024, 'x');
  std::size_t longest = 0;
  GlLabelBoard board([&](const std::string& t, int p) {
    longest = std::max(longest, t.size());
    return fakeWidth(t, p);
  });
  board.beginScene();
  GlLabelBoard::Candidate c;
  c.text = GlLabelBoard::clipText(huge, 256);
  c.left = 395;
  c.right = 405;
  c.bottom = 295;
  c.top = 305;
  board.submit(c);
  board.place(view);
  ASSERT_EQ(board.getPlaced().size(), 1u);
  EXPECT_LE(longest, 260u);
  // Cutting keeps whole characters, turns control characters into blanks
  // and ends what it cut with "…" (no blank before it); an uncut text has none.
  EXPECT_EQ(GlLabelBoard::clipText("a\nb\xC3\xA9"
                                   "cd",
                                   4),
            "a b\xC3\xA9" + ELLIPSIS);
  EXPECT_EQ(GlLabelBoard::clipText("ab cd", 3), "ab" + ELLIPSIS);
  EXPECT_EQ(GlLabelBoard::clipText("abcd", 4), "abcd");
}

TEST(LabelBoard, ElisionTable) {
  struct Case {
    std::string text;
    float width;
    std::string expected;
  };
  // 11 pixels: 6.6 pixels a character, so w pixels hold floor(w / 6.6) characters.
  const Case cases[] = {{"Mammals", 100, "Mammals"},
                        {"Mammals", 33, "Mamm" + ELLIPSIS},
                        {"Mammals", 7, ELLIPSIS},
                        {"Mammals", 5, ""},
                        {"Big cats", 35, "Big" + ELLIPSIS},  // no blank before the mark
                        {"", 100, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(GlLabelBoard::elide(&fakeWidth, c.text, 11, c.width), c.expected)
        << c.text << " in " << c.width;
}
