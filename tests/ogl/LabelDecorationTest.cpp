// The overlay's labels with a decoration (a node's size after its name):
// where the longer text fits whole next to the node it is used, otherwise
// the plain label is placed as before; the scene's labels never change.
#include <gtest/gtest.h>

#include <vornis/GlLabelBoard.h>
#include <cmath>
#include <map>

#include "LabelMeasure.h"

using namespace vornis;

namespace {

using vornis::testsupport::fakeWidth;

const Viewport view(0, 0, 800, 600);

GlLabelBoard::Candidate node(float x, float y, const std::string& text, unsigned id) {
  GlLabelBoard::Candidate c;
  c.text = text;
  c.left = x - 4;
  c.right = x + 4;
  c.bottom = y - 4;
  c.top = y + 4;
  c.row = int(y);
  c.roomBelow = 200;
  c.id = id;
  c.weight = 1;
  return c;
}

std::map<unsigned, std::string> placedTexts(GlLabelBoard& board,
                                            const std::vector<GlLabelBoard::Candidate>& scene,
                                            const std::vector<GlLabelBoard::Candidate>& overlay) {
  board.beginScene();
  for (const auto& c : scene) board.submit(c);
  board.beginOverlay();
  for (const auto& c : overlay) board.submit(c);
  std::map<unsigned, std::string> texts;
  for (const auto& p : board.place(view)) texts[p.id] = p.text;
  return texts;
}

}  // namespace

TEST(LabelDecoration, RoomyChildrenCarryItCrowdedOnesKeepTheirNames) {
  GlLabelBoard board(&fakeWidth);
  board.setOverlayDecoration(
      [](const GlLabelBoard::Candidate& c) { return c.id == 3 ? std::string() : "1.2 GiB"; });
  // Three children far apart, and a crowded row of ten 30 px apart.
  std::vector<GlLabelBoard::Candidate> overlay = {
      node(100, 300, "src", 1), node(400, 300, "docs", 2), node(700, 300, "bin", 3)};
  for (unsigned i = 0; i < 10; ++i)
    overlay.push_back(node(100 + 30.f * float(i), 100, "entry" + std::to_string(i), 10 + i));
  // A row 80 px apart: "item3 1.2 GiB" (about 86 px) would reach past the
  // half-way marks to the neighbours, so it is not taken.
  for (unsigned i = 0; i < 6; ++i)
    overlay.push_back(node(100 + 80.f * float(i), 200, "item" + std::to_string(i), 30 + i));
  const std::vector<GlLabelBoard::Candidate> scene = {node(400, 500, "root", 99)};
  std::map<unsigned, std::string> texts = placedTexts(board, scene, overlay);
  EXPECT_EQ(texts[1], "src 1.2 GiB");
  EXPECT_EQ(texts[2], "docs 1.2 GiB");
  EXPECT_EQ(texts[3], "bin") << "no decoration for it";
  EXPECT_EQ(texts[99], "root") << "the scene's labels are not decorated";
  // Inside the row, too narrow for "entry3 1.2 GiB" beside the node: the name
  // alone, whole or elided as without a decoration, never the decoration cut.
  // (The row's two ends have the room outwards.)
  GlLabelBoard plain(&fakeWidth);
  std::map<unsigned, std::string> undecorated = placedTexts(plain, scene, overlay);
  for (unsigned i = 11; i < 19; ++i) {
    EXPECT_EQ(texts[i].find("GiB"), std::string::npos) << texts[i];
    EXPECT_EQ(texts[i], undecorated[i]) << "id " << i;
  }
  for (unsigned i = 31; i < 35; ++i) EXPECT_EQ(texts[i], "item" + std::to_string(i - 30));
  // Without a decoration the roomy ones are plain too.
  EXPECT_EQ(undecorated[1], "src");
}
