// Refresh keeping one's place, in process and through real key events: a
// folder changed on disk (entries added and removed under the centre) read
// again with F5 keeps the centre, the highlighted child and the history and
// says what changed; a centre that is gone gives way to its nearest
// ancestor; the place an input was left at comes back in the next window.
#include <gtest/gtest.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <iostream>

#include "MainWindow.h"
#include "NavigationHistory.h"
#include "PluginDirectory.h"
#include "ScriptRunner.h"
#include "SessionPlaces.h"
#include "TestApplication.h"
#include "TreeRefresh.h"
#include "Viewer.h"
#include "ViewerActions.h"

using namespace vornis;

namespace {

using vornis::testsupport::testApplication;

using Path = std::vector<std::string>;

void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class ViewerRefresh : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    // Settings go to a test folder, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.filePath("tree");
    for (const char* entry : {"a/a1.txt", "a/a2.txt", "a/sub/s1", "b/b1", "c.txt"})
      touch(root + "/" + entry);
    std::string error;
    ASSERT_TRUE(viewer.open(root.toStdString(), error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    window = std::make_unique<MainWindow>(viewer);
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    viewer.widget()->setFocus();
    viewer.history().restart();
  }
  void TearDown() override { window.reset(); }

  NavigationState& navigation() { return viewer.widget()->navigation(); }
  Path centrePath() const {
    return viewer.tree().pathLabels(viewer.widget()->navigation().centre());
  }
  node at(const std::string& path) {
    std::string error;
    return ViewerActions::find(viewer, path, error);
  }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ScriptRunner::pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
                           Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  std::vector<std::string> childLabels() {
    std::vector<std::string> labels;
    forEach(viewer.graph()->getOutNodes(navigation().centre()),
            [&](node n) { labels.push_back(viewer.tree().label(n)); });
    std::sort(labels.begin(), labels.end());
    return labels;
  }

  QTemporaryDir dir;
  QString root;
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerRefresh, F5KeepsTheCentreTheHighlightAndTheHistoryAndSaysWhatChanged) {
  ASSERT_TRUE(navigation().requestCentre(at("tree/a")));
  ASSERT_TRUE(navigation().requestHighlight(at("tree/a/sub")));
  // Under the centre: two files and a file in a subfolder come, one goes.
  touch(root + "/a/a3.txt");
  touch(root + "/a/a4.txt");
  touch(root + "/a/sub/s2");
  ASSERT_TRUE(QFile::remove(root + "/a/a2.txt"));
  QString told;
  QObject::connect(window.get(), &MainWindow::refreshed,
                   [&told](const QString& summary) { told = summary; });
  press(Qt::Key_F5);
  EXPECT_EQ(told, "3 added, 1 removed");
  EXPECT_EQ(window->statusBar()->currentMessage(), "3 added, 1 removed");
  EXPECT_EQ(centrePath(), (Path{"tree", "a"}));
  EXPECT_EQ(viewer.tree().label(navigation().hovered()), "sub") << "the highlight is kept";
  EXPECT_EQ(childLabels(), (std::vector<std::string>{"a1.txt", "a3.txt", "a4.txt", "sub"}));
  // The history is kept by path: back to the root of the new tree, forward again.
  EXPECT_EQ(viewer.history().size(), 2u) << "reading again is no step";
  ASSERT_TRUE(viewer.history().back());
  EXPECT_EQ(centrePath(), (Path{"tree"}));
  ASSERT_TRUE(viewer.history().forward());
  EXPECT_EQ(centrePath(), (Path{"tree", "a"}));

  // Nothing changed: said so, and still there.
  press(Qt::Key_F5);
  EXPECT_EQ(told, "nothing changed");
  EXPECT_EQ(centrePath(), (Path{"tree", "a"}));
}

TEST_F(ViewerRefresh, ACentreThatIsGoneGivesWayToItsNearestAncestor) {
  ASSERT_TRUE(navigation().requestCentre(at("tree/a/sub")));
  ASSERT_TRUE(QDir(root + "/a/sub").removeRecursively());
  TreeRefresh::Outcome outcome;
  std::string error;
  ASSERT_TRUE(TreeRefresh::run(viewer, outcome, error)) << error;
  EXPECT_FALSE(outcome.centreKept);
  EXPECT_EQ(outcome.removed, 2u);
  EXPECT_EQ(outcome.summary, "0 added, 2 removed; \"sub\" is gone, its nearest ancestor is shown");
  EXPECT_EQ(centrePath(), (Path{"tree", "a"}));
  // Its step of the history leads to the same ancestor now.
  ASSERT_TRUE(viewer.history().back());
  ASSERT_TRUE(viewer.history().forward());
  EXPECT_EQ(centrePath(), (Path{"tree", "a"}));
}

TEST_F(ViewerRefresh, ANewWindowReopensTheInputWhereItWasLeft) {
  ASSERT_TRUE(navigation().requestCentre(at("tree/b")));
  window->close();  // as the user closes it
  const SavedPlace saved = SessionPlaces::load(viewer.inputPath());
  EXPECT_EQ(saved.centrePath().labels(), (Path{"tree", "b"}));
  // Another session on the same folder, which meanwhile lost nothing.
  Viewer next;
  std::string error;
  ASSERT_TRUE(next.open(root.toStdString(), error)) << error;
  ASSERT_TRUE(next.activate("BrevantInteractor", error)) << error;
  next.widget()->resize(800, 600);
  EXPECT_TRUE(SessionPlaces::load(next.inputPath()).restore(next));
  EXPECT_EQ(next.tree().pathLabels(next.widget()->navigation().centre()), (Path{"tree", "b"}));
  // Standard input is never kept.
  EXPECT_TRUE(SessionPlaces::load("-").empty());
}

TEST(TreeRefreshCompare, CountsAddedAndRemovedAsMultisetsOfPaths) {
  const struct {
    std::vector<std::uint64_t> before, after;
    unsigned added, removed;
  } cases[] = {
      {{1, 2, 3}, {1, 2, 3}, 0, 0}, {{1, 2, 3}, {1, 3, 4, 5}, 2, 1}, {{}, {1}, 1, 0},
      {{1, 1, 2}, {1, 2, 2}, 1, 1},  // siblings of the same name count each
      {{1, 2}, {}, 0, 2},
  };
  for (const auto& c : cases) {
    unsigned added = 0, removed = 0;
    TreeRefresh::compare(c.before, c.after, added, removed);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(removed, c.removed);
  }
}

}  // namespace
