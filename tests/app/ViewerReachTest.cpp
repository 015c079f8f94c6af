// Walks that never click elsewhere, through the real viewer: `goto` lands on
// its target however few pixels it has (a 200,000-entry unbalanced folder,
// Python's class hierarchy), and a `hover` or `click` whose pointer lands on
// another node stops and names that node instead of acting there.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include "GeneratedTrees.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

class ViewerReach : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  ViewerResult run(const std::string& script, const QString& tree, QStringList extra = {}) {
    const QString path = writeFile(dir.path(), "walk.script", QByteArray::fromStdString(script));
    return runViewer(
        QStringList{"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor", "BrevantInteractor",
                    "--headless", "--animation-scale", "0", "--script", path, tree} +
            extra,
        dir.path());
  }
  // Runs goto and state for each target; every state's centre must be its target.
  void gotoEach(const std::vector<TreeEntry>& targets, const QString& tree,
                QStringList extra = {}) {
    std::string script;
    for (const TreeEntry& target : targets) script += "goto " + gotoPath(target) + "\nstate\n";
    const ViewerResult result = run(script, tree, extra);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> states = stateLines(result);
    ASSERT_EQ(states.size(), targets.size());
    for (size_t i = 0; i < targets.size(); ++i)
      EXPECT_EQ(centrePath(states[i]), targets[i].path) << "target " << i;
  }
  QTemporaryDir dir;
};

// Small siblings after the large one, each with a child of its own.
constexpr int SMALL_SIBLINGS = 12;

// A root whose first child holds 3,000 leaves: its small siblings share the
// last few pixels of the row, fewer than there are of them, even with the
// row zoomed to fill the view (with every child shown: grouping would
// gather the leaves and give the siblings room).
QString crowdedRow(const QString& directory) {
  nlohmann::json large = {{"name", "large"}, {"children", nlohmann::json::array()}};
  for (int i = 0; i < 3000; ++i)
    large["children"].push_back({{"name", "leaf" + std::to_string(i)}});
  nlohmann::json root = {{"name", "r"}, {"children", {large}}};
  for (int i = 1; i <= SMALL_SIBLINGS; ++i) {
    const std::string name = "t" + std::to_string(i);
    root["children"].push_back({{"name", name}, {"children", {{{"name", name + "c"}}}}});
  }
  return writeFile(directory, "row.json", QByteArray::fromStdString(root.dump()));
}

TEST_F(ViewerReach, HoverAndClickThatLandElsewhereStopAndNameTheNodeReached) {
  const QString tree = crowdedRow(dir.path());
  int refused = 0;
  for (const char* verb : {"hover", "click"}) {
    for (int i = 1; i <= SMALL_SIBLINGS; ++i) {
      const std::string name = "t" + std::to_string(i);
      SCOPED_TRACE(std::string(verb) + " " + name);
      const ViewerResult result =
          run("state\n" + std::string(verb) + " " + name + "\nstate\n", tree, {"--group", "off"});
      const std::vector<nlohmann::json> states = stateLines(result);
      if (result.exitCode == 0) {
        // Reached: the state says so, and a click arrived there.
        ASSERT_EQ(states.size(), 2u);
        if (std::string(verb) == "hover")
          EXPECT_EQ(states[1]["hovered"], name);
        else
          EXPECT_EQ(centrePath(states[1]), (Path{"r", name}));
        continue;
      }
      ++refused;
      EXPECT_EQ(result.exitCode, 2);
      const QRegularExpression message(
          QString("walk\\.script:2: \"%1\" is not reached: the pointer at \\(\\d+, \\d+\\) is on "
                  "(\"(large|t\\d+)\" instead|no node)\n")
              .arg(QString::fromStdString(name)));
      EXPECT_TRUE(message.match(QString::fromStdString(result.err)).hasMatch()) << result.err;
      EXPECT_EQ(result.err.find("\"" + name + "\" instead"), std::string::npos) << result.err;
      // The script stopped there: nothing was clicked.
      EXPECT_EQ(states.size(), 1u);
    }
  }
  EXPECT_GE(refused, 6) << "the case needs small siblings the pointer cannot tell apart";
  // goto reaches each of them and their children, one flight each.
  std::vector<TreeEntry> targets;
  for (int i = SMALL_SIBLINGS; i >= 1; --i) {
    const std::string name = "t" + std::to_string(i);
    targets.push_back({{"r", name}});
    targets.push_back({{"r", name, name + "c"}});
  }
  gotoEach(targets, tree, {"--group", "off"});
  gotoEach(targets, tree);
  // Grouped (the default), the leaves give way: every sibling is reached by the pointer.
  for (int i = 1; i <= SMALL_SIBLINGS; ++i) {
    const std::string name = "t" + std::to_string(i);
    const ViewerResult result = run("click " + name + "\nstate\n", tree);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(stateLines(result).size(), 1u);
    EXPECT_EQ(centrePath(stateLines(result)[0]), (Path{"r", name}));
  }
}

TEST_F(ViewerReach, GotoReachesTwentyTargetsOverTheDepthsOfALargeUnbalancedFolder) {
  const std::vector<TreeEntry> all = writeUnbalancedFolder(dir.path(), "big", 200000);
  ASSERT_EQ(all.size(), 200000u);
  const std::vector<TreeEntry> targets =
      spreadOverDepths(all, 20, [](const TreeEntry&) { return true; });
  ASSERT_EQ(targets.size(), 20u);
  ASSERT_GE(targets.back().path.size(), 20u) << "the deepest targets are 20 levels down or more";
  gotoEach(targets, dir.filePath("big"));
}

TEST_F(ViewerReach, GotoReachesTwentyTargetsOverTheDepthsOfPythonsClassHierarchy) {
  const QString tree = dir.filePath("classes.json");
  std::string error;
  ASSERT_TRUE(writeClassTree(tree, error)) << error;
  const std::vector<TreeEntry> all = jsonTreeEntries(tree);
  ASSERT_GT(all.size(), 2000u) << "the standard library has thousands of classes";
  const std::vector<TreeEntry> targets =
      spreadOverDepths(all, 20, [](const TreeEntry& e) { return e.named; });
  ASSERT_EQ(targets.size(), 20u);
  gotoEach(targets, tree);
}

}  // namespace
