// Walking the tree from scripts with the real navigator: label resolution
// among the central node's children, goto, the centre and hovered node that
// `state` reports at each step.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

const QString FLARE = QStringLiteral(VORNIS_APP_FIXTURES "/flare.json");

class ViewerWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  ViewerResult run(const QByteArray& script, const QString& tree) {
    const QString path = writeFile(dir.path(), "walk.script", script);
    return runViewer({"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor", "BrevantInteractor",
                      "--headless", "--animation-scale", "0", "--script", path, tree},
                     dir.path());
  }
  static std::vector<std::string> path(const nlohmann::json& state) {
    std::vector<std::string> labels;
    for (const auto& label : state["centre"]["path"]) labels.push_back(label);
    return labels;
  }
  QTemporaryDir dir;
};

using Path = std::vector<std::string>;

TEST_F(ViewerWalk, ClickingARepeatedNameTakesTheChildOfTheCentre) {
  // "data" is both flare/data and flare/vis/data; from vis, "data" is vis's child.
  const ViewerResult result =
      run("state\nclick vis\nstate\nhover data\nstate\nclick data\nstate\n", FLARE);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 4u) << result.out;
  EXPECT_EQ(path(states[0]), Path({"flare"}));
  EXPECT_EQ(states[0]["centre"]["label"], "flare");
  EXPECT_EQ(states[0]["hovered"], nullptr);
  EXPECT_EQ(path(states[1]), Path({"flare", "vis"}));
  // A re-centring drops the highlight: nothing is hovered until the next move.
  EXPECT_EQ(states[1]["hovered"], nullptr);
  EXPECT_EQ(states[2]["hovered"], "data");
  EXPECT_EQ(path(states[3]), (Path{"flare", "vis", "data"}));
  EXPECT_EQ(states[3]["centre"]["label"], "data");
  // The navigator shows vis/data's children, not flare/data's.
  const nlohmann::json children = states[3]["labels"];
  EXPECT_NE(std::find(children.begin(), children.end(), "NodeSprite"), children.end()) << children;
  EXPECT_EQ(std::find(children.begin(), children.end(), "DataTable"), children.end()) << children;
}

TEST_F(ViewerWalk, GotoReachesADeepNodeFromAnywhereAndReturnsToTheRoot) {
  const ViewerResult result =
      run("goto flare/vis/data\nstate\n"
          "goto flare/vis/operator/layout/TreeMapLayout\nstate\n"
          "goto flare/data/converters\nstate\n"
          "goto flare\nstate\n"
          "goto flare/vis/data\nstate\n",
          FLARE);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  const std::vector<Path> expected = {{"flare", "vis", "data"},
                                      {"flare", "vis", "operator", "layout", "TreeMapLayout"},
                                      {"flare", "data", "converters"},
                                      {"flare"},
                                      {"flare", "vis", "data"}};
  ASSERT_EQ(states.size(), expected.size()) << result.out;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(path(states[i]), expected[i]) << i;
  // Back at the root, the camera is where it started: the whole tree.
  EXPECT_LT(states[3]["camera"]["zoom"].get<double>(), states[0]["camera"]["zoom"].get<double>());
}

TEST_F(ViewerWalk, LabelsResolveAmongTheCentresChildrenThenItsAncestorsThenNodeOrder) {
  // R has children A (with children A, B) and B (with child A); "x" twice under B/A.
  const QString tree = writeFile(dir.path(), "repeated.json", R"({"name": "R", "children": [
      {"name": "A", "children": [{"name": "A"}, {"name": "B"}]},
      {"name": "B", "children": [{"name": "A", "children": [{"name": "x"}, {"name": "x"}]}]}]})");
  struct Case {
    const char* script;
    Path centre;       // after the script, when it succeeds
    const char* fail;  // the message when it must stop
  };
  const std::vector<Case> cases = {
      {"click A\n", {"R", "A"}, nullptr},
      {"click A\nclick A\n", {"R", "A", "A"}, nullptr},
      {"click B\nclick A\n", {"R", "B", "A"}, nullptr},
      {"click A\nclick B\n", {"R", "A", "B"}, nullptr},
      // The central node itself before R/A, the first "A" in node order: no re-centring.
      {"goto R/B/A\nclick A\n", {"R", "B", "A"}, nullptr},
      {"goto R/B/A\nclick x\n", {}, "2 children of the central node \"A\" are labelled \"x\""},
      {"goto R/B/C\n", {}, "\"B\" has no child \"C\""},
      {"goto Q/A\n", {}, "the root is \"R\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ViewerResult result = run(QByteArray(c.script) + "state\n", tree);
    if (c.fail) {
      EXPECT_EQ(result.exitCode, 2);
      EXPECT_NE(result.err.find("walk.script:"), std::string::npos) << result.err;
      EXPECT_NE(result.err.find(c.fail), std::string::npos) << result.err;
      continue;
    }
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> states = stateLines(result);
    ASSERT_EQ(states.size(), 1u) << result.out;
    EXPECT_EQ(path(states[0]), c.centre);
  }
}

TEST_F(ViewerWalk, ANodeOutsideTheViewStopsTheScript) {
  // Deep in vis/operator/layout the camera shows that subtree only.
  const ViewerResult result =
      run("goto flare/vis/operator/layout\nhover AgglomerativeCluster\nstate\n", FLARE);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("walk.script:2: \"AgglomerativeCluster\" is outside the view"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(stateLines(result).empty());
}

}  // namespace
