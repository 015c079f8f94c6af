// The shape of a phylogram on the 25-species tree Debian's phast ships, read
// off the real viewer: every tip a column of its own, evenly spaced, elbow
// branches (down from the parent's bar to the child) and clades drawn as
// smaller marks than tips, in the picture.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <algorithm>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

const QString MAMMALS = "/usr/share/phast/data/exoniphy/mammals/cftr25_hybrid.nh";
const char* const TIPS[] = {"human",    "chimp",   "orangutan", "baboon",    "macaque",
                            "vervet",   "lemur",   "rabbit",    "rat",       "mouse",
                            "cow",      "pig",     "horse",     "cat",       "dog",
                            "ajbat",    "cpbat",   "hedgehog",  "opossum",   "dunnart",
                            "platypus", "chicken", "zebrafish", "tetraodon", "fugu"};

bool inked(const QImage& shot, double x, double y) {
  const QRgb p = shot.pixel(int(x), int(y));
  return std::min({qRed(p), qGreen(p), qBlue(p)}) < 235;
}

// The height of the inked run through (x, y), a little right of a node's
// centre (clear of the branch that comes down into it).
int markHeight(const QImage& shot, double x, double y) {
  int top = int(y), bottom = int(y);
  while (top > 0 && inked(shot, x + 3, top - 1)) --top;
  while (bottom + 1 < shot.height() && inked(shot, x + 3, bottom + 1)) ++bottom;
  return bottom - top + 1;
}

TEST(ViewerPhylogramShape, TipsHaveColumnsAndBranchesAreElbows) {
  if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
    GTEST_SKIP() << "the navigator plugin is not built";
  ASSERT_TRUE(QFileInfo::exists(MAMMALS)) << "phast (scripts/deps) ships the 25-species tree";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* align : {"", "--align-tips"}) {
    SCOPED_TRACE(*align ? align : "tips at their lengths");
    QByteArray script;
    for (const char* tip : TIPS) script += QByteArray("where ") + tip + "\n";
    script += "where tetraodon … fugu, 2 tips\nsnapshot shape.png\n";
    QStringList options{"--plugins",
                        VORNIS_PLUGIN_BUILD_DIR,
                        "--interactor",
                        "BrevantInteractor",
                        "--headless",
                        "--animation-scale",
                        "0",
                        "--layout",
                        "phylogram"};
    if (*align) options << align;
    options << "--script" << writeFile(dir.path(), "run.script", script) << MAMMALS;
    const ViewerResult result = runViewer(options, dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> lines = stateLines(result);
    ASSERT_EQ(lines.size(), std::size(TIPS) + 1);
    // The tips from left to right in the tree's order, one column each,
    // evenly spaced: no two boxes on one another.
    std::vector<double> xs;
    for (std::size_t i = 0; i < std::size(TIPS); ++i) {
      EXPECT_EQ(lines[i]["path"].back(), TIPS[i]);
      xs.push_back(lines[i]["world"][0].get<double>());
    }
    for (std::size_t i = 1; i < xs.size(); ++i)
      EXPECT_NEAR(xs[i] - xs[i - 1], 1.5, 1e-4) << TIPS[i - 1] << " and " << TIPS[i];
    // fugu's branch: straight down from its parent's depth at fugu's x, and
    // across at the parent's depth; a straight line from the parent would
    // leave both places blank.
    const QImage shot(dir.filePath("shape.png"));
    ASSERT_FALSE(shot.isNull());
    const nlohmann::json &fugu = lines[24]["widget"], &parent = lines[25]["widget"];
    ASSERT_TRUE(lines[24]["visible"].get<bool>() && lines[25]["visible"].get<bool>());
    const double fx = fugu[0], fy = fugu[1], px = parent[0], py = parent[1];
    ASSERT_GT(fy - py, 30) << "fugu's branch is long";
    ASSERT_GT(fx - px, 12);
    for (double t : {0.4, 0.5, 0.6})
      EXPECT_TRUE(inked(shot, fx, py + (fy - py) * t)) << "down at fugu's x, " << t;
    EXPECT_TRUE(inked(shot, fx - 2, py)) << "across at the parent's depth";
    EXPECT_FALSE(inked(shot, (fx + px) / 2, (fy + py) / 2)) << "no diagonal";
    // A clade's node is a smaller mark than a tip: it sits over tips that
    // may be at nearly its depth.
    const int tip = markHeight(shot, fx, fy), clade = markHeight(shot, px, py);
    EXPECT_GE(tip, 12);
    EXPECT_LT(clade, tip * 0.7) << "tip " << tip << " px, clade " << clade << " px";
  }
}

}  // namespace
