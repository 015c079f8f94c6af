// Labels that name their marks, without GL: on crowded rows of the overlay
// every label sits by its node (within its share of the row) or hangs from
// a leader that starts on its node, ends on its own box and crosses no
// other label; the room above and under the row is used; a reserved band
// (the depth bar's) holds no label.
#include <gtest/gtest.h>

#include <vornis/GlLabelBoard.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "LabelMeasure.h"

using namespace vornis;

namespace {

using vornis::testsupport::fakeWidth;

const Viewport VIEW(0, 0, 800, 600);
const std::string ELLIPSIS = "\xE2\x80\xA6";

struct Node {
  float cx, cy, size;
};

struct RowCase {
  const char* what;
  int count;
  float first, step, y, size;
  float roomAbove, roomBelow;
  std::vector<std::string> names;
  bool longFirst = false;  // the longer a name, the heavier its node
};

// The node boxes and, by id, what was submitted.
std::map<unsigned, Node> submitRow(GlLabelBoard& board, const RowCase& row) {
  std::map<unsigned, Node> nodes;
  board.beginScene();
  board.beginOverlay();
  for (int i = 0; i < row.count; ++i) {
    GlLabelBoard::Candidate c;
    c.text = row.names[std::size_t(i) % row.names.size()] + std::to_string(i);
    const float cx = row.first + row.step * float(i), half = row.size / 2.f;
    c.left = cx - half;
    c.right = cx + half;
    c.bottom = row.y - half;
    c.top = row.y + half;
    c.row = int(row.y);
    c.weight = row.longFirst ? double(c.text.size()) : double((i * 7) % 11);
    c.roomAbove = row.roomAbove;
    c.roomBelow = row.roomBelow;
    c.id = unsigned(i);
    board.submit(c);
    nodes[c.id] = {cx, row.y, row.size};
  }
  return nodes;
}

bool boxesMeet(const GlLabelBoard::Placed& a, const GlLabelBoard::Placed& b) {
  return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
}

// Whether box p covers any point of the vertical segment at x from y0 to y1.
bool crosses(const GlLabelBoard::Placed& p, float x, float y0, float y1) {
  const float low = std::min(y0, y1), high = std::max(y0, y1);
  return p.left < x && x < p.right && p.bottom < high && low < p.top;
}

const std::vector<RowCase> CASES = {
    {"60 children 12 px apart, room on both sides",
     60,
     45,
     12,
     300,
     8,
     60,
     120,
     {"libsomething-", "jq", "a-rather-long-package-name-", "zlib"}},
    {"120 children 6 px apart", 120, 40, 6, 300, 4, 80, 200, {"name-", "x"}},
    {"30 children 25 px apart, no room above", 30, 30, 25, 580, 10, 0, 300, {"folder-"}},
    {"a row along the left edge", 40, 2, 10, 300, 6, 40, 40, {"edge-case-name-"}},
    // Long names first take lines away from the row; short ones, placed
    // after them, would fit in the gaps their leaders pass through.
    {"long names placed first, short ones after",
     50,
     30,
     14,
     300,
     8,
     100,
     100,
     {"a-long-package-name-", "z", "q", "another-long-name-", "k"},
     true},
};

TEST(LabelLeaders, EveryLabelOfACrowdedRowNamesItsNodeUnambiguously) {
  for (const RowCase& row : CASES) {
    SCOPED_TRACE(row.what);
    GlLabelBoard board(&fakeWidth);
    const std::map<unsigned, Node> nodes = submitRow(board, row);
    const std::vector<GlLabelBoard::Placed>& placed = board.place(VIEW);
    ASSERT_GE(placed.size(), 5u);
    int leaders = 0, above = 0, below = 0;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const GlLabelBoard::Placed& p = placed[i];
      const Node& n = nodes.at(p.id);
      SCOPED_TRACE(p.text);
      for (std::size_t j = 0; j < placed.size(); ++j)
        if (j != i) EXPECT_FALSE(boxesMeet(p, placed[j])) << "meets " << placed[j].text;
      EXPECT_GE(p.left, 0.f);
      EXPECT_LE(p.right, 800.f);
      const std::string whole = row.names[p.id % row.names.size()] + std::to_string(p.id);
      if (p.text != whole) {
        ASSERT_GE(p.text.size(), ELLIPSIS.size());
        EXPECT_EQ(p.text.substr(p.text.size() - ELLIPSIS.size()), ELLIPSIS)
            << "cut without the mark";
        EXPECT_EQ(whole.compare(0, p.text.size() - ELLIPSIS.size(), p.text, 0,
                                p.text.size() - ELLIPSIS.size()),
                  0);
      }
      (p.bottom > n.cy ? above : below)++;
      if (!p.leader) {
        // By its node: within half the way to each neighbour (the window's
        // edge beyond the row's ends), next to it.
        const bool first = p.id == 0, last = p.id + 1 == unsigned(row.count);
        EXPECT_GE(p.left, first ? 0.f : n.cx - row.step / 2.f - 0.01f);
        EXPECT_LE(p.right, last ? 800.f : n.cx + row.step / 2.f + 0.01f);
        EXPECT_TRUE(std::fabs(p.bottom - (n.cy + n.size / 2.f)) <= 2.f ||
                    std::fabs(p.top - (n.cy - n.size / 2.f)) <= 2.f);
        continue;
      }
      ++leaders;
      // The leader starts on the node's own edge and ends on the label's.
      EXPECT_GE(p.leaderX, n.cx - n.size / 2.f);
      EXPECT_LE(p.leaderX, n.cx + n.size / 2.f);
      EXPECT_GT(p.leaderX, p.left);
      EXPECT_LT(p.leaderX, p.right);
      const bool up = p.leaderTo > p.leaderFrom;
      EXPECT_FLOAT_EQ(p.leaderFrom, up ? n.cy + n.size / 2.f : n.cy - n.size / 2.f);
      EXPECT_FLOAT_EQ(p.leaderTo, up ? p.bottom : p.top);
      // No other label on it, and no other leader's label hides it.
      for (std::size_t j = 0; j < placed.size(); ++j)
        if (j != i)
          EXPECT_FALSE(crosses(placed[j], p.leaderX, p.leaderFrom, p.leaderTo))
              << "crossed by " << placed[j].text;
    }
    EXPECT_GT(leaders, 0) << "a crowded row needs leaders";
    EXPECT_GT(below, 0);
    if (row.roomAbove >= 40.f) EXPECT_GT(above, 0) << "the free room above the row is used";
    if (row.roomAbove == 0.f) EXPECT_EQ(above, 0) << "no room above";
  }
}

TEST(LabelLeaders, ALeaderKeepsTheLabelsPlacedAfterItOffIt) {
  // Two heavy neighbours take the line under the row; the node between
  // them, too long for the gap they leave, hangs lower; a light node beside
  // it would fit in that gap, right across the leader.
  GlLabelBoard board(&fakeWidth);
  board.beginScene();
  board.beginOverlay();
  struct LeaderCase {
    float x;
    const char* text;
    double weight;
  };
  const LeaderCase cases[] = {{100, "left-neighbour-label", 9},
                              {320, "right-neighbour-label", 8},
                              {200, "a-name-too-long-for-the-gap", 7},
                              {196, "b", 1}};
  for (unsigned i = 0; i < 4; ++i) {
    GlLabelBoard::Candidate c;
    c.text = cases[i].text;
    c.left = cases[i].x - 1.5f;
    c.right = cases[i].x + 1.5f;
    c.bottom = 582;  // at the window's top: every label goes under the row
    c.top = 588;
    c.row = 585;
    c.weight = cases[i].weight;
    c.roomBelow = 200;
    c.id = i;
    board.submit(c);
  }
  const auto& placed = board.place(VIEW);
  const GlLabelBoard::Placed* hanging = nullptr;
  for (const auto& p : placed)
    if (p.id == 2) hanging = &p;
  ASSERT_NE(hanging, nullptr);
  ASSERT_TRUE(hanging->leader);
  for (const auto& p : placed)
    if (p.id != 2)
      EXPECT_FALSE(crosses(p, hanging->leaderX, hanging->leaderFrom, hanging->leaderTo)) << p.text;
}

TEST(LabelLeaders, AReservedBandHoldsNoLabelWhereverTheRowIs) {
  // The band of a depth bar: the bottom 72 pixels.
  for (float y : {20.f, 60.f, 90.f, 300.f}) {
    SCOPED_TRACE(y);
    GlLabelBoard board(&fakeWidth);
    const RowCase row{"", 50, 40, 14, y, 8, 60, y, {"label-"}};
    submitRow(board, row);
    board.reserve(0.f, 0.f, 800.f, 72.f);
    for (const GlLabelBoard::Placed& p : board.place(VIEW)) {
      EXPECT_GE(p.bottom, 72.f) << p.text;
      if (p.leader) EXPECT_GE(std::min(p.leaderFrom, p.leaderTo), 72.f) << p.text;
    }
  }
}

}  // namespace
