// The depth bar through the built viewer, read off its snapshots: on a tree
// deeper than the bar has room for it keeps readable boxes (the root, the
// levels around the centre, the last level, runs elided between), every
// number and the root's name read by tesseract, an ancestor's box a press
// away; the boxes' texts share one size.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <string>
#include <vector>

#include "LabelReading.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

constexpr int W = 800, H = 600;
// The boxes' rows: from 40 px above the bottom edge, H / 20 high.
constexpr int BOX_BOTTOM = H - 40, BOX_TOP = H - 40 - H / 20;

bool green(QRgb c) {
  return qGreen(c) > 200 && qRed(c) < 170 && qBlue(c) < 170;
}

// The green boxes along the middle of the boxes' row, as [first, last] columns.
std::vector<std::pair<int, int>> greenBoxes(const QImage& shot) {
  std::vector<std::pair<int, int>> boxes;
  const int y = BOX_BOTTOM - 3;  // under the texts, above the outline
  for (int x = 0; x < shot.width();) {
    if (!green(shot.pixel(x, y))) {
      ++x;
      continue;
    }
    const int first = x;
    while (x < shot.width() && green(shot.pixel(x, y))) ++x;
    if (x - first > 3) boxes.push_back({first, x - 1});
  }
  return boxes;
}

// The rows of dark (text) pixels inside columns [left, right] of the boxes'
// row, clear of the outline's notch at the left.
std::pair<int, int> textRows(const QImage& shot, int left, int right) {
  int top = H, bottom = -1;
  for (int y = BOX_TOP + 2; y < BOX_BOTTOM - 1; ++y)
    for (int x = left + 24; x < right - 3; ++x)
      if (qGray(shot.pixel(x, y)) < 90) top = std::min(top, y), bottom = std::max(bottom, y);
  return {top, bottom};
}

class ViewerDepthBar : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  ViewerResult run(const std::string& script, const QString& input) {
    const QString path = writeFile(dir.path(), "bar.script", QByteArray::fromStdString(script));
    return runViewer(QStringList{"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor",
                                 "BrevantInteractor", "--headless", "--animation-scale", "0",
                                 "--size", QString("%1x%2").arg(W).arg(H), "--script", path, input},
                     dir.path());
  }
  // A chain of `levels` nodes: root, n1, n2, ...
  QString chain(int levels) {
    std::string csv = "id,parent,name\n0,,root\n";
    for (int i = 1; i < levels; ++i)
      csv += std::to_string(i) + "," + std::to_string(i - 1) + ",n" + std::to_string(i) + "\n";
    return writeFile(dir.path(), "chain.csv", QByteArray::fromStdString(csv));
  }
  static std::string gotoDown(int steps) {
    std::string path = "root";
    for (int i = 1; i <= steps; ++i) path += "/n" + std::to_string(i);
    return "goto " + path + "\n";
  }
  QTemporaryDir dir;
};

// Deep chains where one box per level would leave each a pixel or less (the
// bar used to vanish into a line): the bar still names the root, numbers the
// levels it shows up to the last, and the centre's ancestors are green boxes
// a press away.
TEST_F(ViewerDepthBar, ADeepTreeKeepsReadableBoxesAndItsAncestorsAPressAway) {
  if (!haveTesseract()) GTEST_SKIP() << "no tesseract";
  struct Case {
    int levels, down;
    int boxPixels;  // the narrowest box: two digits take 20 px, four 40
  };
  for (const Case c : {Case{1500, 399, 30}, Case{63, 0, 15}, Case{2000, 1999, 30}}) {
    SCOPED_TRACE(std::to_string(c.levels) + " levels, " + std::to_string(c.down) + " down");
    const QString input = chain(c.levels);
    const ViewerResult shown = run((c.down ? gotoDown(c.down) : "") + "snapshot bar.png\n", input);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const QImage shot(dir.filePath("bar.png"));
    ASSERT_EQ(shot.size(), QSize(W, H));
    const auto boxes = greenBoxes(shot);
    ASSERT_GE(boxes.size(), std::min(3, c.down + 1)) << "the root and the centre's ancestors";
    for (const auto& box : boxes) EXPECT_GE(box.second - box.first, c.boxPixels) << "readable";
    QTemporaryDir scratch;
    // The numbers under the boxes: the first, the centre's, the last.
    const std::string numbers =
        ocrBox(shot, nlohmann::json::array({0, H - 30, W, H - 10}), scratch.path());
    for (const int level : {0, c.down, c.levels - 1})
      EXPECT_NE(numbers.find(std::to_string(level)), std::string::npos)
          << level << " in \"" << numbers << "\"";
    // The root's box names it, where its box has the room.
    if (c.boxPixels < 30) continue;
    const std::string root =
        ocrBox(shot, nlohmann::json::array({boxes[0].first, BOX_TOP, boxes[0].second, BOX_BOTTOM}),
               scratch.path());
    EXPECT_NE(root.find("root"), std::string::npos) << "\"" << root << "\"";
    if (c.down < 2) continue;
    // A press on the green box before the centre's climbs one level.
    const auto& parentBox = boxes[boxes.size() - 2];
    const int x = (parentBox.first + parentBox.second) / 2, y = BOX_BOTTOM - 5;
    const ViewerResult pressed =
        run(gotoDown(c.down) + "press " + std::to_string(x) + " " + std::to_string(y) +
                "\nrelease " + std::to_string(x) + " " + std::to_string(y) + "\nstate\n",
            input);
    ASSERT_EQ(pressed.exitCode, 0) << pressed.err;
    const auto states = stateLines(pressed);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0]["centre"]["label"], "n" + std::to_string(c.down - 1));
  }
}

// A long name and a short one in green boxes side by side: one text size,
// the long one elided rather than shrunk.
TEST_F(ViewerDepthBar, TheBoxesTextsShareOneSize) {
  const QString input = writeFile(dir.path(), "names.csv",
                                  "id,parent,name\n0,,Debian modules installed here\n1,0,libs\n"
                                  "2,1,a\n3,2,b\n4,3,c\n");
  const ViewerResult shown =
      run("goto Debian modules installed here/libs\nsnapshot bar.png\n", input);
  ASSERT_EQ(shown.exitCode, 0) << shown.err;
  const QImage shot(dir.filePath("bar.png"));
  const auto boxes = greenBoxes(shot);
  ASSERT_EQ(boxes.size(), 2u);
  const auto longRows = textRows(shot, boxes[0].first, boxes[0].second);
  const auto shortRows = textRows(shot, boxes[1].first, boxes[1].second);
  ASSERT_GE(longRows.second, longRows.first);
  ASSERT_GE(shortRows.second, shortRows.first);
  // "libs" has an ascender as "Debian…" does: the same rows, within a pixel.
  EXPECT_LE(std::abs(longRows.first - shortRows.first), 1);
  EXPECT_LE(std::abs(longRows.second - shortRows.second), 1);
}

}  // namespace
