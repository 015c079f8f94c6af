// Every child within reach, through the built viewer and its real events:
// `hover NAME` lands on the named child for nearly every child the view
// shows (generated unbalanced trees, a folder named like this system's
// documentation, Python's class hierarchy), at the root and at its largest
// child; a node that is not a child is hovered and clicked straight away
// (the deepest tip of a 63-level tree in five clicks); the weighted layout
// draws widths in the weights' ratios and walks as the tidy one does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <random>

#include "GeneratedTrees.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

using Path = std::vector<std::string>;

Path centrePath(const nlohmann::json& state) {
  Path labels;
  if (state["centre"].is_null()) return labels;
  for (const auto& label : state["centre"]["path"]) labels.push_back(label);
  return labels;
}

// How many of the children the view shows at a place `hover NAME` reaches.
struct Reach {
  std::size_t shown = 0;    // the children the view shows (a group counts one)
  std::size_t named = 0;    // those a label names alone (`hover` refuses a shared one)
  std::size_t reached = 0;  // those the pointer landed on
  std::vector<std::string> missed;
  double share() const { return named ? double(reached) / named : 0.0; }
};

class ViewerReachTables : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  ViewerResult run(const std::string& script, const QString& tree, QStringList extra = {}) {
    const QString path = writeFile(dir.path(), "reach.script", QByteArray::fromStdString(script));
    return runViewer(
        QStringList{"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor", "BrevantInteractor",
                    "--headless", "--animation-scale", "0", "--script", path, tree} +
            extra,
        dir.path());
  }
  // After the prefix (a goto, say), `hover` each child the view shows; a
  // hover that lands elsewhere stops the script, so the rest go on in the
  // next run.
  Reach reach(const QString& tree, const std::string& prefix, QStringList extra = {}) {
    Reach out;
    const ViewerResult first = run(prefix + "state\n", tree, extra);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    const std::vector<nlohmann::json> states = stateLines(first);
    if (states.empty()) return out;
    std::map<std::string, int> counts;
    for (const auto& label : states.back()["labels"]) ++counts[label.get<std::string>()];
    std::vector<std::string> named;
    for (const auto& label : states.back()["labels"])
      if (counts[label.get<std::string>()] == 1) named.push_back(label);
    out.shown = states.back()["labels"].size();
    out.named = named.size();
    const int prefixLines = int(std::count(prefix.begin(), prefix.end(), '\n'));
    for (std::size_t next = 0; next < named.size();) {
      std::string script = prefix;
      for (std::size_t i = next; i < named.size(); ++i) script += "hover " + named[i] + "\n";
      const ViewerResult result = run(script, tree, extra);
      if (result.exitCode == 0) {
        out.reached += named.size() - next;
        break;
      }
      const QRegularExpressionMatch line =
          QRegularExpression("reach\\.script:(\\d+): ").match(QString::fromStdString(result.err));
      if (!line.hasMatch()) {
        ADD_FAILURE() << result.err;
        break;
      }
      const std::size_t failed = next + std::size_t(line.captured(1).toInt() - prefixLines - 1);
      if (failed < next || failed >= named.size()) {
        ADD_FAILURE() << "the script stopped before its hovers: " << result.err;
        break;
      }
      out.reached += failed - next;
      out.missed.push_back(result.err);
      next = failed + 1;
    }
    return out;
  }
  void expectReach(const QString& tree, const std::string& prefix, const char* where,
                   QStringList extra = {}) {
    SCOPED_TRACE(where);
    const Reach r = reach(tree, prefix, extra);
    EXPECT_GE(r.named, 2u) << "too few children to tell";
    EXPECT_GE(r.named * 10, r.shown * 7) << "most children have a label of their own";
    EXPECT_GE(r.share(), 0.95) << r.reached << " of " << r.named << " reached; missed "
                               << ::testing::PrintToString(r.missed);
  }
  QTemporaryDir dir;
};

// One huge child, many tiny ones, at every level: each node gives most of
// what is below it to its first child and shares the rest among 10 to 40
// small ones.
nlohmann::json unbalanced(std::mt19937& random, int budget, int depth, int& counter) {
  nlohmann::json n = {{"name", "n" + std::to_string(counter++)},
                      {"children", nlohmann::json::array()}};
  if (budget <= 1 || depth > 30) return n;
  const int small = 10 + int(random() % 31);
  int left = budget - 1;
  const int huge = left * 8 / 10;
  n["children"].push_back(unbalanced(random, huge, depth + 1, counter));
  left -= huge;
  for (int i = 0; i < small && left > 0; ++i) {
    const int share = std::min(left, 1 + int(random() % 3));
    n["children"].push_back(unbalanced(random, share, depth + 1, counter));
    left -= share;
  }
  return n;
}

TEST_F(ViewerReachTables, HoverLandsOnTheChildrenOfUnbalancedTrees) {
  for (unsigned seed : {3u, 4u}) {
    std::mt19937 random(seed);
    int counter = 0;
    const nlohmann::json root = unbalanced(random, 20000, 0, counter);
    const QString tree = writeFile(dir.path(), "unbalanced" + QString::number(seed) + ".json",
                                   QByteArray::fromStdString(root.dump()));
    const std::string largest = root["children"][0]["name"];
    expectReach(tree, "", "the root");
    expectReach(tree, "goto " + root["name"].get<std::string>() + "/" + largest + "\n",
                "the largest child");
  }
}

// This system's /usr/share/doc, named and shaped as it is: a folder per
// package holding the names of its files, every file of a random size.
TEST_F(ViewerReachTables, HoverLandsOnTheChildrenOfAFolderNamedLikeTheSystemsDocumentation) {
  const QDir doc("/usr/share/doc");
  const QStringList names = doc.entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  if (names.size() < 200) GTEST_SKIP() << "/usr/share/doc holds too few entries";
  const QString top = dir.filePath("doc");
  ASSERT_TRUE(QDir().mkpath(top));
  std::mt19937 random(945);
  auto writeSized = [&](const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.resize(std::uniform_int_distribution<qint64>(100, 200000)(random));
  };
  QString largest;
  int most = 0;
  for (const QString& name : names) {
    const QFileInfo entry(doc.filePath(name));
    if (!entry.isDir() || entry.isSymLink()) {
      writeSized(top + "/" + name);
      continue;
    }
    ASSERT_TRUE(QDir().mkpath(top + "/" + name));
    const QStringList inside =
        QDir(entry.filePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& file : inside) writeSized(top + "/" + name + "/" + file);
    if (inside.size() > most) most = int(inside.size()), largest = name;
  }
  expectReach(top, "", "the root");
  // The largest child by size, as --sort-by -size lists it first.
  const ViewerResult sorted = run("state\n", top, {"--sort-by", "-size"});
  ASSERT_EQ(sorted.exitCode, 0) << sorted.err;
  const std::string heaviest = stateLines(sorted).at(0)["labels"][0];
  expectReach(top, "goto doc/" + heaviest + "\n", "the largest child");
}

TEST_F(ViewerReachTables, HoverLandsOnTheChildrenOfPythonsClassHierarchy) {
  const QString tree = dir.filePath("classes.json");
  std::string error;
  ASSERT_TRUE(writeClassTree(tree, error, {"numpy", "pandas"})) << error;
  expectReach(tree, "", "the root (object)");
  expectReach(tree, "goto object/BaseException\n", "the largest child (BaseException)");
  expectReach(tree, "goto object/BaseException/Exception\n", "Exception");
}

// --- Nodes that are not children ------------------------------------------------

TEST_F(ViewerReachTables, ANodeThatIsNotAChildIsHoveredAndClickedStraightAway) {
  const QString flare = QStringLiteral(VORNIS_APP_FIXTURES "/flare.json");
  // cluster is a grandchild of the root (flare/analytics/cluster).
  const ViewerResult result =
      run("hover cluster\nstate\nclick cluster\nstate\nback\nstate\n", flare);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0]["hovered"], "cluster");
  EXPECT_EQ(states[0]["hoveredNode"]["path"],
            nlohmann::json::array({"flare", "analytics", "cluster"}));
  EXPECT_EQ(centrePath(states[0]), (Path{"flare"}));
  EXPECT_EQ(centrePath(states[1]), (Path{"flare", "analytics", "cluster"}));
  // One step of the history: back returns to the root at once.
  EXPECT_EQ(centrePath(states[2]), (Path{"flare"}));
}

// A Newick tree 63 levels deep: at every level a clade goes on down and a
// tip (or a cherry) branches off; every label is its own.
std::string deepNewick(int levels) {
  std::string tree = "tip" + std::to_string(levels);
  for (int level = levels - 1; level >= 0; --level) {
    const std::string side = level % 3 == 0
                                 ? "(a" + std::to_string(level) + ",b" + std::to_string(level) +
                                       ")s" + std::to_string(level)
                                 : "t" + std::to_string(level);
    tree = "(" + tree + "," + side + ")c" + std::to_string(level);
  }
  return tree + ";";
}

// What a hover reports is what the navigator has under the pointer: a node
// drawn under the depth bar is not reached (a press there goes to the bar),
// and every hover that succeeds is followed by a click that arrives.
TEST_F(ViewerReachTables, AHoverThatSucceedsIsAClickThatArrives) {
  const QString tree = writeFile(dir.path(), "deep.nwk", QByteArray::fromStdString(deepNewick(63)));
  int underTheBar = 0;
  for (int level = 1; level <= 24; ++level) {
    const std::string name = "c" + std::to_string(level);
    SCOPED_TRACE(name);
    const ViewerResult result = run("hover " + name + "\nclick " + name + "\nstate\n", tree);
    if (result.exitCode == 0) {
      ASSERT_EQ(stateLines(result).size(), 1u);
      EXPECT_EQ(stateLines(result)[0]["centre"]["label"], name);
      continue;
    }
    EXPECT_EQ(result.exitCode, 2);
    const bool noNode = result.err.find("is on no node") != std::string::npos;
    underTheBar += noNode;
    EXPECT_TRUE(noNode || result.err.find("outside the view") != std::string::npos) << result.err;
    EXPECT_NE(result.err.find("reach.script:1:"), std::string::npos) << "the hover refuses";
  }
  EXPECT_GT(underTheBar, 0) << "the opening view draws levels under the bar";
}

TEST_F(ViewerReachTables, TheDeepestTipOfA63LevelTreeIsFiveClicksAway) {
  const int LEVELS = 63;
  const QString tree =
      writeFile(dir.path(), "deep.nwk", QByteArray::fromStdString(deepNewick(LEVELS)));
  // The path from the root down to the deepest tip.
  std::vector<std::string> path;
  for (int level = 0; level < LEVELS; ++level) path.push_back("c" + std::to_string(level));
  path.push_back("tip" + std::to_string(LEVELS));
  // At each step, click the deepest node of the path that the view shows
  // and the pointer reaches (a person clicks as deep as they can see).
  std::string script;
  std::size_t at = 0;  // the centre's place on the path
  int clicks = 0;
  while (at + 1 < path.size() && clicks < 8) {
    std::size_t low = at + 1, high = path.size() - 1, best = 0;
    while (low <= high) {
      const std::size_t mid = (low + high) / 2;
      const ViewerResult probe = run(script + "hover " + path[mid] + "\n", tree);
      if (probe.exitCode == 0) {
        best = mid;
        low = mid + 1;
      } else {
        if (mid == 0) break;
        high = mid - 1;
      }
    }
    ASSERT_GT(best, at) << "no node below " << path[at] << " can be clicked";
    script += "click " + path[best] + "\n";
    at = best;
    ++clicks;
  }
  const ViewerResult result = run(script + "state\n", tree);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["centre"]["label"], path.back());
  EXPECT_EQ(states[0]["centre"]["path"].size(), path.size());
  EXPECT_LE(clicks, 5) << script;
}

// --- The weighted layout -------------------------------------------------------

// The runs of a pixel row of the snapshot in the view's node colour, as
// [first, last] columns: the bars' fills, their borders between them.
std::vector<std::pair<int, int>> barsAlong(const QImage& image, int y) {
  std::vector<std::pair<int, int>> bars;
  auto blue = [&](int x) {
    const QRgb c = image.pixel(x, y);
    return qBlue(c) > 180 && qRed(c) < 150 && qRed(c) > 60;
  };
  for (int x = 0; x < image.width();) {
    if (!blue(x)) {
      ++x;
      continue;
    }
    const int first = x;
    while (x < image.width() && blue(x)) ++x;
    if (x - first > 2) bars.push_back({first, x - 1});
  }
  return bars;
}

TEST_F(ViewerReachTables, TheWeightedLayoutDrawsWidthsInTheWeightsRatios) {
  const QString tree = writeFile(dir.path(), "weights.json", R"({"name": "r", "children": [
      {"name": "a", "w": 1}, {"name": "b", "w": 2}, {"name": "c", "w": 5}]})");
  const ViewerResult result = run("snapshot weights.png\nstate\n", tree,
                                  {"--layout", "weighted", "--weight", "w", "--size", "800x600"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage shot(dir.filePath("weights.png"));
  ASSERT_FALSE(shot.isNull());
  // Down a column near the left end (clear of the labels, centred in their
  // bars): the root's bar, then its children's row.
  std::vector<int> rows;
  bool inBar = false;
  for (int y = 0; y < shot.height(); ++y) {
    const QRgb c = shot.pixel(shot.width() / 16, y);
    const bool blue = qBlue(c) > 180 && qRed(c) < 150;
    if (blue && !inBar) rows.push_back(y);
    inBar = blue;
  }
  ASSERT_GE(rows.size(), 2u) << "the root's bar and its children's";
  const std::vector<std::pair<int, int>> bars = barsAlong(shot, rows[1] + 3);
  ASSERT_EQ(bars.size(), 3u);
  const double whole = bars.back().second - bars.front().first + 1;
  const double expected[] = {1 / 8., 2 / 8., 5 / 8.};
  for (int i = 0; i < 3; ++i) {
    // Each bar with its share of the borders: a border is two pixels wide.
    const double width = bars[i].second - bars[i].first + 1;
    EXPECT_NEAR(width, expected[i] * whole, 3.0) << "bar " << i;
  }
  EXPECT_GE(whole, 0.8 * 800) << "the children fill the root's width, the view's";
}

// Flare's walk on the weighted layout: six steps, each landing where asked,
// the children and the depth bar following.
TEST_F(ViewerReachTables, FlaresWalkHoldsOnTheWeightedLayout) {
  const QString flare = QStringLiteral(VORNIS_APP_FIXTURES "/flare.json");
  const ViewerResult result =
      run("hover vis\nstate\nclick vis\nstate\nclick data\nstate\nclimb\nstate\n"
          "click operator\nstate\nclick layout\nstate\nkey Home\nstate\n",
          flare, {"--layout", "weighted"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 7u);
  EXPECT_EQ(states[0]["hovered"], "vis");
  const std::vector<Path> centres = {{"flare"},
                                     {"flare", "vis"},
                                     {"flare", "vis", "data"},
                                     {"flare", "vis"},
                                     {"flare", "vis", "operator"},
                                     {"flare", "vis", "operator", "layout"},
                                     {"flare"}};
  for (std::size_t i = 0; i < centres.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(centrePath(states[i]), centres[i]);
    EXPECT_EQ(states[i]["levels"], 5);
  }
  const nlohmann::json layout = states[5]["labels"];
  EXPECT_NE(std::find(layout.begin(), layout.end(), "TreeMapLayout"), layout.end()) << layout;
  // Home frames the root as the opening view did.
  EXPECT_NEAR(states[6]["camera"]["zoom"].get<double>(), states[0]["camera"]["zoom"].get<double>(),
              1e-6);
}

}  // namespace
