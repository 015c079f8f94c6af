// The framing of a re-centring through the built viewer, read back as the
// view maps the nodes (`where`) and labels them (`state`'s "drawn"): tiny
// siblings beside a large one take the view's width, each labelled, above
// the depth bar; a row narrower than its subtree stays in the middle; a
// small tree opens whole and centred; a bar of the weighted layout fills
// the width when clicked.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

constexpr int W = 800, H = 600;
// The depth bar's band, from the bottom edge up.
constexpr int BAND = 40 + H / 20 + 2;

// A JSON tree: every node its name, its weight and its children.
struct JsonTree {
  std::string name;
  double weight = 1;
  std::vector<JsonTree> children;
  std::string kind = "";  // a text attribute, written when given
};

std::string json(const JsonTree& s) {
  std::string out = "{\"name\":\"" + s.name + "\",\"w\":" + std::to_string(s.weight);
  if (!s.kind.empty()) out += ",\"kind\":\"" + s.kind + "\"";
  if (!s.children.empty()) {
    out += ",\"children\":[";
    for (std::size_t i = 0; i < s.children.size(); ++i) out += (i ? "," : "") + json(s.children[i]);
    out += "]";
  }
  return out + "}";
}

// A full tree of the given depth and fan-out under `name`, names prefixed.
JsonTree full(const std::string& name, int depth, int fanOut) {
  JsonTree s{name};
  if (depth > 0)
    for (int i = 0; i < fanOut; ++i)
      s.children.push_back(full(name + "." + std::to_string(i), depth - 1, fanOut));
  return s;
}

// n leaves named prefix0 .. prefix(n-1).
std::vector<JsonTree> leaves(const std::string& prefix, int n, double weight = 1) {
  std::vector<JsonTree> out;
  for (int i = 0; i < n; ++i) out.push_back({prefix + std::to_string(i), weight});
  return out;
}

class ViewerFraming : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  // Runs the script on the tree; the `where` and `state` lines it printed.
  std::vector<nlohmann::json> run(const std::string& script, const JsonTree& tree,
                                  QStringList extra = {}) {
    const QString input = writeFile(dir.path(), "tree.json", QByteArray::fromStdString(json(tree)));
    const QString path = writeFile(dir.path(), "framing.script", QByteArray::fromStdString(script));
    const ViewerResult result =
        runViewer(QStringList{"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor",
                              "BrevantInteractor", "--headless", "--animation-scale", "0", "--size",
                              QString("%1x%2").arg(W).arg(H), "--script", path, input} +
                      extra,
                  dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return stateLines(result);
  }
  QTemporaryDir dir;
};

// Pixel extent of a set of `where` lines.
struct Extent {
  int left = W, right = 0, top = H, bottom = 0;
  bool allVisible = true;
  void add(const nlohmann::json& where) {
    allVisible = allVisible && where["visible"].get<bool>();
    if (where["widget"].is_null()) return;
    const int x = where["widget"][0], y = where["widget"][1];
    left = std::min(left, x), right = std::max(right, x);
    top = std::min(top, y), bottom = std::max(bottom, y);
  }
};

// The `where` lines of the script's `where` commands for names, then its state.
std::string whereAll(const std::vector<std::string>& paths) {
  std::string script;
  for (const std::string& p : paths) script += "where " + p + "\n";
  return script + "state\n";
}

std::vector<std::string> childPaths(const std::string& parent, const std::vector<JsonTree>& kids) {
  std::vector<std::string> out;
  for (const JsonTree& k : kids) out.push_back(parent + "/" + k.name);
  return out;
}

// Folders and class hierarchies put a few small entries beside one large
// one: the tidy layout leaves them a pixel or two apart under a tall level
// step. A click on the small node gives its children's row the view's width,
// every child labelled and above the depth bar.
TEST_F(ViewerFraming, TinySiblingsBesideALargeOneTakeTheViewsWidth) {
  struct Case {
    const char* name;
    int leavesShown;
  };
  for (const Case c : {Case{"a row of fifteen", 15}, Case{"a row of five", 5}}) {
    SCOPED_TRACE(c.name);
    JsonTree small{"small", 1, leaves("leaf", c.leavesShown)};
    const JsonTree tree{"root", 1, {full("big", 5, 5), small}};
    const std::vector<std::string> kids = childPaths("root/small", small.children);
    const auto lines = run("click small\n" + whereAll(kids), tree);
    ASSERT_EQ(lines.size(), kids.size() + 1);
    const nlohmann::json& state = lines.back();
    ASSERT_EQ(state["centre"]["label"], "small");
    Extent row;
    for (std::size_t i = 0; i < kids.size(); ++i) row.add(lines[i]);
    EXPECT_TRUE(row.allVisible);
    EXPECT_LT(row.bottom, H - BAND) << "no child under the depth bar";
    // Five children stop at a label's room each (60 px), fifteen fill.
    const double wanted = c.leavesShown >= 12 ? 0.6 * W : 0.8 * 60 * (c.leavesShown - 1);
    EXPECT_GE(row.right - row.left, wanted) << "row " << row.left << ".." << row.right;
    // Every child has its label drawn, clear of the bar.
    std::map<std::string, int> labelled;
    for (const auto& label : state["drawn"]) {
      const double bottom = label["box"][3];
      if (bottom <= H - BAND) ++labelled[label["node"].get<std::string>()];
    }
    for (const JsonTree& k : small.children) EXPECT_TRUE(labelled.count(k.name)) << k.name;
  }
}

// A row narrower than its subtree, one child heading a large subtree: the
// centre and its children stay in the middle of the view, not pushed to an
// edge toward the subtree's centre.
TEST_F(ViewerFraming, ARowNarrowerThanItsSubtreeStaysInTheMiddle) {
  // A ladder: at each level a tip and the clade that goes on, the tips
  // first, so that the clades run off to one side.
  std::function<JsonTree(int)> ladder = [&](int n) -> JsonTree {
    if (n == 0) return full("end", 4, 3);
    return JsonTree{"c" + std::to_string(n), 1, {{"t" + std::to_string(n)}, ladder(n - 1)}};
  };
  const JsonTree tree{"root", 1, {{"top", 1, {{"tip"}, ladder(30)}}}};
  const auto lines =
      run("click top\n" + whereAll({"root/top", "root/top/tip", "root/top/c30"}), tree);
  ASSERT_EQ(lines.size(), 4u);
  Extent row;
  for (int i = 0; i < 3; ++i) row.add(lines[i]);
  EXPECT_TRUE(row.allVisible);
  EXPECT_LT(row.bottom, H - BAND);
  EXPECT_NEAR((row.left + row.right) / 2.0, W / 2.0, 0.05 * W)
      << "row " << row.left << ".." << row.right;
}

// A tree of some fifty nodes opens whole: every node in view above the bar,
// the tree centred left to right.
TEST_F(ViewerFraming, ASmallTreeOpensWholeAndCentred) {
  // Unbalanced as a phylogeny is: a ladder of clades with small cherries.
  std::function<JsonTree(int)> ladder = [&](int n) -> JsonTree {
    if (n == 0) return JsonTree{"end"};
    return JsonTree{
        "c" + std::to_string(n),
        1,
        {ladder(n - 1),
         {"s" + std::to_string(n), 1, leaves("t" + std::to_string(n) + "_", n % 3 == 0 ? 2 : 1)}}};
  };
  const JsonTree tree = ladder(10);
  std::vector<std::string> paths;
  std::function<void(const JsonTree&, const std::string&)> walk = [&](const JsonTree& s,
                                                                      const std::string& at) {
    const std::string here = at.empty() ? s.name : at + "/" + s.name;
    paths.push_back(here);
    for (const JsonTree& k : s.children) walk(k, here);
  };
  walk(tree, "");
  const auto lines = run(whereAll(paths), tree);
  ASSERT_EQ(lines.size(), paths.size() + 1);
  Extent all;
  for (std::size_t i = 0; i < paths.size(); ++i) all.add(lines[i]);
  EXPECT_TRUE(all.allVisible) << "the whole tree in view";
  EXPECT_LT(all.bottom, H - BAND);
  EXPECT_NEAR((all.left + all.right) / 2.0, W / 2.0, 0.05 * W)
      << "tree " << all.left << ".." << all.right;
}

// A colouring's legend takes the top right corner: a flight (Home, once the
// legend is drawn) frames the centre and its children clear of it.
TEST_F(ViewerFraming, TheCentreAndItsChildrenStayClearOfTheLegend) {
  // Fourteen leaves and a deep chain: the row fills the width at the top.
  JsonTree tree{"root"};
  tree.children = leaves("k", 14);
  // Seven kinds: a legend of seven entries.
  for (std::size_t i = 0; i < tree.children.size(); ++i)
    tree.children[i].kind = "kind" + std::to_string(i % 7);
  JsonTree* tip = nullptr;
  tree.children.push_back({"deep0"});
  tip = &tree.children.back();
  for (int i = 1; i < 30; ++i) {
    tip->children.push_back({"deep" + std::to_string(i)});
    tip = &tip->children.back();
  }
  std::vector<std::string> paths = childPaths("root", tree.children);
  paths.push_back("root");
  const auto lines =
      run("key Home\nsnapshot legend.png\n" + whereAll(paths), tree, {"--color-by", "kind"});
  ASSERT_EQ(lines.size(), paths.size() + 1);
  const QImage shot(dir.filePath("legend.png"));
  ASSERT_EQ(shot.size(), QSize(W, H));
  // The legend's panel: its left border where the top row leaves the
  // background, its bottom where its left column returns to it.
  const QRgb background = shot.pixel(W / 2, 3);
  int left = W / 2;
  while (left < W && shot.pixel(left, 14) == background) ++left;
  ASSERT_LT(left, W - 40) << "a legend at the top right";
  int bottom = 14;
  while (bottom < H && shot.pixel(left + 1, bottom) != background) ++bottom;
  ASSERT_GT(bottom, 40);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    ASSERT_FALSE(lines[i]["widget"].is_null());
    const int x = lines[i]["widget"][0], y = lines[i]["widget"][1];
    EXPECT_FALSE(x > left - 4 && y < bottom + 4)
        << "under the legend at " << x << ", " << y << " (panel from x " << left << " down to "
        << bottom << ")";
  }
}

// The weighted layout: a click on a bar makes it fill the width, as in every
// zoomable icicle; its children's bars lie across it, above the bar.
TEST_F(ViewerFraming, AClickedBarOfTheWeightedLayoutFillsTheWidth) {
  // a weighs 40 (nothing of its own) of 126: a third of the width at the
  // root; below its children, chains eight levels deep (a fit of its whole
  // subtree leaves it narrow).
  JsonTree a{"a", 0, leaves("a", 5, 0)};
  for (JsonTree& child : a.children) {
    JsonTree* tip = &child;
    for (int level = 0; level < 8; ++level) {
      tip->children.push_back({tip->name + "." + std::to_string(level), level == 7 ? 8.0 : 0.0});
      tip = &tip->children.back();
    }
  }
  JsonTree b{"b", 1, {full("b", 2, 4)}};
  const JsonTree tree{"root", 1, {a, b}};
  const std::vector<std::string> kids = childPaths("root/a", a.children);
  const auto lines = run("click a\nsnapshot bar.png\n" + whereAll(kids), tree,
                         {"--layout", "weighted", "--weight", "w"});
  ASSERT_EQ(lines.size(), kids.size() + 1);
  ASSERT_EQ(lines.back()["centre"]["label"], "a");
  Extent row;
  for (std::size_t i = 0; i < kids.size(); ++i) row.add(lines[i]);
  EXPECT_TRUE(row.allVisible);
  EXPECT_LT(row.bottom, H - BAND);
  // Five equal bars filling 90 % of the width: their centres span 4/5 of it.
  EXPECT_GE(row.right - row.left, 0.8 * 0.9 * W - 8) << "row " << row.left << ".." << row.right;
  // The chains below run on under the depth bar; its band shows none of
  // them, dimmed or not: below its boxes only the background and the text.
  const QImage shot(dir.filePath("bar.png"));
  ASSERT_EQ(shot.size(), QSize(W, H));
  int bluish = 0;
  for (int y = H - 38; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const QRgb c = shot.pixel(x, y);
      bluish += qBlue(c) - qRed(c) > 30;
    }
  EXPECT_EQ(bluish, 0) << "the layout's bars show through the band";
}

}  // namespace
