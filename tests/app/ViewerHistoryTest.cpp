// Never losing one's place, through the real viewer and real key and mouse
// events: the history of re-centrings (back, forward, Alt+arrows, the
// mouse's side buttons) and the keyboard walk among the children (Tab,
// Shift+Tab, Return), checked from `state` at every step and from the
// pixels of the snapshots.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

class ViewerHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  ViewerResult run(const std::string& script, const QStringList& extra = {}) {
    const QString path = writeFile(dir.path(), "walk.script", QByteArray::fromStdString(script));
    return runViewer(
        QStringList{"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor", "BrevantInteractor",
                    "--headless", "--animation-scale", "0", "--script", path} +
            extra,
        dir.path());
  }
  QTemporaryDir dir;
};

const Path A{"Animals"};
const Path C{"Animals", "Chordates"};
const Path B{"Animals", "Chordates", "Birds"};
const Path R{"Animals", "Chordates", "Birds", "Raptors"};
const Path O{"Animals", "Chordates", "Birds", "Raptors", "Owls"};

// At 800x600 the sample's seven levels give depth-bar boxes 100 px wide
// from x = 43, in widget rows 530 to 560: this is inside level 1's box.
const char* const DEPTH_BAR_LEVEL_1 = "193 545";

TEST_F(ViewerHistory, BackAndForwardRetraceEveryKindOfReCentring) {
  const std::string bar = DEPTH_BAR_LEVEL_1;
  const std::string script =
      "state\n"
      "click Chordates\nstate\n"
      "click Birds\nstate\n"
      "click Raptors\nstate\n"
      "climb\nstate\n"  // Backspace's twin
      "press " +
      bar + "\nrelease " + bar +
      "\nstate\n"          // the depth bar
      "key Home\nstate\n"  // the root
      "back\nstate\nback\nstate\nback\nstate\nback\nstate\nback\nstate\n"
      "forward\nstate\nforward\nstate\n"
      // Keys and the mouse's side buttons are the same steps.
      "key Alt+Left\nstate\n"
      "press 400 300 forward\nrelease 400 300 forward\nstate\n"
      "press 400 300 back\nrelease 400 300 back\nstate\n"
      "key Alt+Right\nstate\n"
      // A re-centring after going back drops the steps ahead.
      "back\nclick Raptors\nclick Owls\nstate\nforward\n";
  const ViewerResult result = run(script);
  // The last forward has nothing ahead: the script stops there.
  EXPECT_EQ(result.exitCode, 2);
  const std::string lastLine = std::to_string(std::count(script.begin(), script.end(), '\n'));
  EXPECT_NE(result.err.find("walk.script:" + lastLine + ": no later step in the history"),
            std::string::npos)
      << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  // History: A C B R B C A (steps 0 to 6).
  const std::vector<Path> expected = {A, C, B, R, B, C, A,
                                      // back five times: C B R B C
                                      C, B, R, B, C,
                                      // forward twice: B R
                                      B, R,
                                      // Alt+Left, forward button, back button, Alt+Right
                                      B, R, B, R,
                                      // back to B, then R, Owls as new steps
                                      O};
  ASSERT_EQ(states.size(), expected.size()) << result.out << result.err;
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(centrePath(states[i]), expected[i]) << i;
}

TEST_F(ViewerHistory, BackAtTheFirstStepAndUnknownKeysStopTheScript) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"back\n", "walk.script:1: no earlier step in the history"},
      {"forward\n", "walk.script:1: no later step in the history"},
      {"back now\n", "walk.script:1: back takes no argument"},
      {"key\n", "walk.script:1: key expects KEYS"},
      {"key Tab Sideways\n", "walk.script:1: unknown key \"Sideways\""},
      {"key Ctrl+\n", "walk.script:1: unknown key \"Ctrl+\""},
  };
  for (const auto& c : cases) {
    const ViewerResult result = run(c.script);
    EXPECT_EQ(result.exitCode, 2) << c.script;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.script << result.err;
  }
}

// Pure green: the highlighted child's border.
size_t greenPixels(const QImage& image) {
  size_t count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xffffff) == 0x00ff00;
  return count;
}

TEST_F(ViewerHistory, TabStepsThroughBirdsInScreenOrderWithTheGreenBorderOnScreen) {
  // Birds' children, left to right as the tidy layout places them.
  const Path birds{"Raptors", "Songbirds", "Waterfowl", "Seabirds", "Parrots", "Ratites"};
  std::string script = "goto Animals/Chordates/Birds\nstate\n";
  for (size_t i = 0; i < birds.size(); ++i) {
    const std::string n = std::to_string(i);
    // The pointer's highlight of the same child, for comparison; moved off
    // again, so that the keyboard starts from it.
    script += "hover " + birds[i] + "\nsnapshot hover" + n + ".png\n";
  }
  script += "goto Animals/Chordates/Birds\n";
  for (size_t i = 0; i < birds.size(); ++i) {
    const std::string n = std::to_string(i);
    script += "key Tab\nstate\nsnapshot tab" + n + ".png\n";
  }
  script += "key Tab\nstate\nkey Shift+Tab\nstate\nkey Return\nstate\n";
  const ViewerResult result = run(script);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 1 + birds.size() + 3);
  ASSERT_EQ(states[0]["labels"].size(), birds.size());
  for (size_t i = 0; i < birds.size(); ++i) {
    SCOPED_TRACE(birds[i]);
    EXPECT_EQ(states[1 + i]["hovered"], birds[i]);
    EXPECT_EQ(centrePath(states[1 + i]), B) << "Tab moves the highlight, not the centre";
    const QImage tab(dir.filePath(QString("tab%1.png").arg(i)));
    const QImage hover(dir.filePath(QString("hover%1.png").arg(i)));
    ASSERT_FALSE(tab.isNull());
    EXPECT_GT(greenPixels(tab), 20u) << "the green border is on screen";
    EXPECT_EQ(tab, hover) << "the same picture as the pointer's highlight";
    if (i > 0) {
      EXPECT_NE(tab, QImage(dir.filePath(QString("tab%1.png").arg(i - 1))));
    }
  }
  // Past the last it wraps to the first, Shift+Tab goes back to the last,
  // and Return re-centres on it.
  EXPECT_EQ(states[1 + birds.size()]["hovered"], birds.front());
  EXPECT_EQ(states[2 + birds.size()]["hovered"], birds.back());
  Path last = B;
  last.push_back(birds.back());
  EXPECT_EQ(centrePath(states[3 + birds.size()]), last);
}

}  // namespace
