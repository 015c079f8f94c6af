// Phylogenies in the built viewer: a phylogram of the mammal tree that
// Debian's phast ships, checked node by node through `where` and its scale
// bar read by tesseract; the tree of life of graphlan with no empty name
// on the way down.
#include <gtest/gtest.h>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "LabelReading.h"
#include "ViewerRun.h"

using namespace vornis;
using namespace vornis::testing;

namespace {

// The counts and names expected below (25 tips, 7477 nodes, the clade labels) belong to these two
// installed files. Another edition of either file can change them without any change in the
// viewer.
const char* const MAMMALS = "/usr/share/phast/data/exoniphy/mammals/cftr25_hybrid.nh";
const char* const TREE_OF_LIFE = "/usr/share/doc/graphlan/examples/PhyloPhlAn/ppa_tol.xml";

// Every tip of the file with its length from the root.
std::map<std::string, double> tipLengths(const char* path) {
  // A failed import is recorded but does not stop here: without a graph the map comes back empty,
  // and the caller's check of the tip count ends the test.
  ImportResult result = importTree(path);
  EXPECT_TRUE(result.ok()) << result.error;
  // Takes ownership of the imported graph, so it is freed on both returns.
  std::unique_ptr<Graph> g(result.graph);
  std::map<std::string, double> tips;
  if (!g) return tips;
  auto* labels = g->getProperty<StringProperty>(names::VIEW_LABEL);
  auto* lengths = g->getProperty<DoubleProperty>("branchLength");
  forEach(g->getNodes(), [&](node n) {
    if (g->outdeg(n) != 0) return;
    double total = 0;
    // Climbs from the tip to the root, adding the length stored at each node. The root has no
    // incoming edge, so parent stays invalid there and ends the loop. In ((a:1,b:2):3,c:4) tip a
    // gets 1 + 3 = 4, plus whatever the root itself holds.
    for (node at = n; at.isValid();) {
      total += lengths->getNodeValue(at);
      node parent;
      forEach(g->getInNodes(at), [&](node p) { parent = p; });
      at = parent;
    }
    // Tips are keyed by label, so two with the same label would collapse into one entry and show
    // up as a wrong tip count.
    tips[labels->getNodeValue(n)] = total;
  });
  return tips;
}

// Parses the lines that start with a brace and skips all others, so plain messages may stand
// between the answers. A last line without a newline is still read; a malformed object throws and
// fails the test.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    if (end > at && out[at] == '{')
      lines.push_back(nlohmann::json::parse(out.substr(at, end - at)));
    at = end + 1;
  }
  return lines;
}

TEST(ViewerPhylogram, TipsSitAtTheirRootToTipLengthAndTheScaleBarReads) {
  ASSERT_TRUE(QFileInfo::exists(MAMMALS))
      << MAMMALS << " is missing (Debian's phast, in scripts/deps)";
  const std::map<std::string, double> tips = tipLengths(MAMMALS);
  ASSERT_EQ(tips.size(), 25u);
  QTemporaryDir dir;
  QByteArray script;
  // The map's sorted order is the order of the questions. The loop over the answers below relies
  // on it, pairing them with the tips by position alone.
  for (const auto& [tip, length] : tips) script += "where " + QByteArray::fromStdString(tip) + "\n";
  script += "where human … fugu, 25 tips\nsnapshot phylogram.png\nstate\n";
  writeFile(dir.path(), "phylogram.script", script);
  const ViewerResult run = runViewer({"--headless", "--size", "900x700", "--layout", "phylogram",
                                      "--script", "phylogram.script", MAMMALS},
                                     dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<nlohmann::json> lines = jsonLines(run.out);
  // One answer for each of the 25 tips, then the root's, then the state: 27 lines, with the root
  // at index 25. The snapshot must add no JSON line.
  ASSERT_EQ(lines.size(), tips.size() + 2);
  // The root at depth 0; every tip's depth over its length is one scale.
  const nlohmann::json& root = lines[tips.size()];
  EXPECT_EQ(root["path"].size(), 1u);
  // World y falls from the root towards the tips, hence root minus tip for a depth.
  const double rootY = root["world"][1].get<double>();
  double scale = 0;
  std::size_t i = 0;
  for (const auto& [tip, length] : tips) {
    const nlohmann::json& where = lines[i++];
    EXPECT_EQ(where["path"].back(), tip);
    const double depth = rootY - where["world"][1].get<double>();
    // The first tip sets the scale and the others must agree within 0.1 %. If a length of 0.5 lies
    // at depth 100, the scale is 200, and a length of 0.8 must lie between 159.84 and 160.16. A
    // tip of length zero would divide by zero.
    if (scale == 0) scale = depth / length;
    EXPECT_NEAR(depth / length, scale, scale * 0.001) << tip << " at " << where.dump();
  }
  EXPECT_GT(scale, 0);
  // The scale bar says a length, and a person reads it there.
  const nlohmann::json& state = lines.back();
  ASSERT_TRUE(state.contains("scaleBar")) << state.dump();
  const std::string number = state["scaleBar"]["text"];
  // Skipping only here keeps the position checks above in force on a machine without tesseract.
  if (!haveTesseract()) GTEST_SKIP() << "tesseract is missing (in scripts/deps)";
  const QImage shot(QDir(dir.path()).filePath("phylogram.png"));
  ASSERT_FALSE(shot.isNull());
  // The number stands right of the bar, below the title.
  const nlohmann::json& box = state["scaleBar"]["box"];
  const double left = box[0].get<double>() + 24, top = box[1].get<double>() + 24;
  const std::string read =
      ocrBox(shot, nlohmann::json::array({left, top, box[2].get<double>(), box[3].get<double>()}),
             dir.path());
  EXPECT_NE(read.find(number), std::string::npos) << "tesseract read \"" << read << "\"";
}

TEST(ViewerPhylogram, AlignedTipsShareTheDeepestDepth) {
  QTemporaryDir dir;
  // The first two lines name a tip by its label alone, the third by a path whose labels hold
  // spaces and commas; only the slash separates them.
  writeFile(dir.path(), "t.script",
            "where human\nwhere fugu\nwhere human … fugu, 25 tips/zebrafish … fugu, 3 "
            "tips/zebrafish\n");
  const ViewerResult run = runViewer(
      {"--headless", "--layout", "phylogram", "--align-tips", "--script", "t.script", MAMMALS},
      dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<nlohmann::json> lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 3u);
  for (const nlohmann::json& line : lines)
    EXPECT_FLOAT_EQ(line["world"][1].get<float>(), lines[0]["world"][1].get<float>());
  EXPECT_EQ(lines[2]["path"].back(), "zebrafish") << "a PATH names the node";
  // A path that is not there fails the script at its line.
  writeFile(dir.path(), "bad.script", "where human … fugu, 25 tips/nothing\n");
  const ViewerResult bad = runViewer(
      {"--headless", "--layout", "phylogram", "--script", "bad.script", MAMMALS}, dir.path());
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("bad.script:1: no node at"), std::string::npos) << bad.err;
}

TEST(ViewerPhylogram, ATreeWithoutLengthsIsSaidAndDrawnByLevels) {
  QTemporaryDir dir;
  const QString tree = writeFile(dir.path(), "t.nwk", "((a,b),c);");
  writeFile(dir.path(), "t.script", "state\n");
  const ViewerResult run =
      runViewer({"--headless", "--layout", "phylogram", "--script", "t.script", tree}, dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.err.find("t.nwk: the tree has no branch lengths (\"branchLength\"): it is drawn "
                         "by levels, without a scale"),
            std::string::npos)
      << run.err;
  // With at(), an empty output throws and fails the test instead of reading past the end.
  EXPECT_FALSE(jsonLines(run.out).at(0).contains("scaleBar"));
}

// Down the tree of life along its first children: every path, label and
// drawn text has a name, the clades' shown for the unnamed ones.
TEST(ViewerTreeOfLife, NoNameOnTheWayDownIsEmpty) {
  ASSERT_TRUE(QFileInfo::exists(TREE_OF_LIFE)) << "Debian's graphlan is missing (scripts/deps)";
  QTemporaryDir dir;
  QByteArray script = "state\n";
  // Twelve levels down by the first child each time.
  for (int level = 0; level < 12; ++level) script += "key Tab Return\nstate\n";
  writeFile(dir.path(), "walk.script", script);
  const ViewerResult run =
      runViewer({"--headless", "--animation-scale", "0", "--script", "walk.script", TREE_OF_LIFE},
                dir.path());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<nlohmann::json> states = jsonLines(run.out);
  ASSERT_EQ(states.size(), 13u);
  // The two numbers agree: a strictly binary tree with 3,739 tips has 2 × 3739 − 1 = 7477 nodes.
  EXPECT_EQ(states[0]["nodes"], 7477);
  EXPECT_EQ(states[0]["centre"]["label"], "t2507262055 \u2026 t637000164, 3,739 tips");
  EXPECT_EQ(states[0]["centre"]["attributes"]["branchLength"], 0);
  std::size_t deepest = 0;
  for (const nlohmann::json& state : states) {
    deepest = std::max(deepest, state["centre"]["path"].size());
    for (const nlohmann::json& name : state["centre"]["path"]) EXPECT_NE(name, "") << state.dump();
    for (const nlohmann::json& label : state["labels"]) EXPECT_NE(label, "") << state.dump();
    for (const nlohmann::json& drawn : state["drawn"]) EXPECT_NE(drawn["text"], "");
  }
  // A path counts the centre itself, so twelve steps down from the root would give 13 names.
  // Without this check, a walk stuck at the root would pass the loop above.
  EXPECT_GE(deepest, 10u) << "the walk went down";
}

}  // namespace
