// The viewer end to end on what a tree holds: colours by an attribute (the
// picture and its legend, read back and read by OCR), children sorted by
// one (state's labels), and the messages of a bad choice.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <set>

#include "PictureReading.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

constexpr int WIDTH = 800, HEIGHT = 600;
// The bottom of the view, where the navigator draws its depth bar.
constexpr int DEPTH_BAR_TOP = HEIGHT - 90;

// A folder whose five entries d1..d5 hold files of sizes over six decades
// (sparse, so that they cost no disk): what a person would colour by size.
void makeFolder(const QString& root) {
  const qint64 sizes[] = {10, 300, 9000, 250000, 4000000};
  for (int i = 0; i < 5; ++i) {
    const QString folder = QDir(root).filePath(QString("d%1").arg(i + 1));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"f", "g"}) {
      QFile file(QDir(folder).filePath(QString("%1%2.bin").arg(name).arg(i + 1)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_TRUE(file.resize(name[0] == 'f' ? sizes[i] : sizes[i] / 2));
    }
  }
}

class ViewerAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    folder = dir.filePath("tree");
    makeFolder(folder);
  }
  ViewerResult run(const QByteArray& script, QStringList options) {
    const QString path = writeFile(dir.path(), "test.script", script);
    return runViewer(QStringList{"--headless", "--animation-scale", "0", "--size",
                                 QString("%1x%2").arg(WIDTH).arg(HEIGHT), "--script", path} +
                         options + QStringList{folder},
                     dir.path());
  }
  QImage image(const char* name) const { return QImage(dir.filePath(name)); }

  QTemporaryDir dir;
  QString folder;
};

TEST_F(ViewerAttributes, ColourByANumberFillsTheNodesAndDrawsALegendTheDepthBarUnchanged) {
  if (QStandardPaths::findExecutable("tesseract").isEmpty())
    FAIL() << "tesseract is missing (scripts/deps installs tesseract-ocr)";
  ViewerResult plain = run("snapshot plain.png\n", {});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  ViewerResult coloured = run("snapshot coloured.png\n", {"--color-by", "size"});
  ASSERT_EQ(coloured.exitCode, 0) << coloured.err;
  const QImage before = image("plain.png"), after = image("coloured.png");
  ASSERT_EQ(before.size(), QSize(WIDTH, HEIGHT));
  ASSERT_EQ(after.size(), before.size());

  // The view's one node colour (and its veiled form), against a ramp.
  EXPECT_LE(fills(before, DEPTH_BAR_TOP).size(), 2u);
  EXPECT_GE(fills(after, DEPTH_BAR_TOP).size(), 5u);
  // Without the navigator's veil every node is seen in its own colour: the
  // 16 sizes, over six decades, take at least 10 distinct ones on a
  // logarithmic ramp (a linear one would give most of them its low end).
  ViewerResult panned = run("snapshot panned.png\n",
                            {"--color-by", "size", "--interactor", "MousePanNZoomNavigator"});
  ASSERT_EQ(panned.exitCode, 0) << panned.err;
  EXPECT_GE(fills(image("panned.png"), DEPTH_BAR_TOP).size(), 10u);

  // The legend's title, where a person looks for it: the top right corner.
  const std::string text = readText(after, QRect(WIDTH / 2, 0, WIDTH / 2, 60), dir.path());
  EXPECT_NE(text.find("size"), std::string::npos) << text;
  const std::string none = readText(before, QRect(WIDTH / 2, 0, WIDTH / 2, 60), dir.path());
  EXPECT_EQ(none.find("size"), std::string::npos) << none;

  // The depth bar is the navigator's, in its own colours.
  int differing = 0;
  for (int y = DEPTH_BAR_TOP; y < HEIGHT; ++y)
    for (int x = 0; x < WIDTH; ++x) differing += before.pixel(x, y) != after.pixel(x, y);
  EXPECT_EQ(differing, 0);
}

TEST_F(ViewerAttributes, SortByDescendingSizeListsTheRootsChildrenLargestFirst) {
  struct Case {
    const char* key;
    std::vector<std::string> labels, inD3;
  } cases[] = {
      {"-size", {"d5", "d4", "d3", "d2", "d1"}, {"f3.bin", "g3.bin"}},
      {"size", {"d1", "d2", "d3", "d4", "d5"}, {"g3.bin", "f3.bin"}},
      {"-name", {"d5", "d4", "d3", "d2", "d1"}, {"g3.bin", "f3.bin"}},
  };
  for (const Case& c : cases) {
    ViewerResult result = run("state\nclick d3\nstate\n", {"--sort-by", c.key});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> states = stateLines(result);
    ASSERT_EQ(states.size(), 2u) << result.out;
    EXPECT_EQ(states[0]["labels"].get<std::vector<std::string>>(), c.labels) << c.key;
    // One level down, the files keep the order too.
    EXPECT_EQ(states[1]["labels"].get<std::vector<std::string>>(), c.inD3) << c.key;
  }
  // Without a key: the input order (a folder's entries by name).
  ViewerResult result = run("state\n", {});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(stateLines(result).at(0)["labels"].get<std::vector<std::string>>(),
            (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5"}));
}

TEST_F(ViewerAttributes, ABadChoiceNamesTheAttributeAndListsTheOnesThereAre) {
  for (const char* option : {"--color-by", "--sort-by", "--weight"}) {
    ViewerResult result = run("state\n", {option, "colour"});
    EXPECT_EQ(result.exitCode, 2) << option;
    EXPECT_NE(result.err.find("\"colour\""), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("size"), std::string::npos)
        << "the attributes listed: " << result.err;
    EXPECT_EQ(result.out, "") << "no session runs";
  }
}

}  // namespace
