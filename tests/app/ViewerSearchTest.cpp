// Search that keeps the tree: the index in tree order and its counts on
// their own, then the window with Flare, through real key events: the
// ranked list, the counts the labels and the depth bar show, F3 through
// every match in tree order, the search surviving a refresh.
#include <gtest/gtest.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/StringProperty.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTest>
#include <iostream>
#include <map>

#include "GeneratedTrees.h"
#include "MainWindow.h"
#include "NodeSearch.h"
#include "PluginDirectory.h"
#include "ScriptRunner.h"
#include "SearchPanel.h"
#include "TestApplication.h"
#include "Viewer.h"

using namespace vornis;

namespace {

using vornis::testsupport::testApplication;

using Path = std::vector<std::string>;

// A tree from parent indices (-1: the root), labelled by labels.
std::unique_ptr<Graph> tree(const std::vector<int>& parents,
                            const std::vector<std::string>& labels) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> nodes;
  g->addNodes(static_cast<unsigned>(parents.size()), &nodes);
  std::vector<std::pair<node, node>> ends;
  for (size_t i = 0; i < parents.size(); ++i)
    if (parents[i] >= 0) ends.emplace_back(nodes[static_cast<size_t>(parents[i])], nodes[i]);
  g->addEdges(ends);
  auto* property = g->getProperty<StringProperty>(names::VIEW_LABEL);
  for (size_t i = 0; i < labels.size(); ++i) property->setNodeValue(nodes[i], labels[i]);
  return g;
}

// Node ids are not in tree order here: 0 root; 1 "x" and 2 "b" under it;
// 3 "ab" and 4 "Abc" under 2; 5 "a b" under 1; 6 "zab" under 3.
//          0 root
//      1 x      2 b
//    5 a b    3 ab  4 Abc
//             6 zab
TEST(NodeSearchIndex, MatchesComeInTreeOrderAndCountBySubtreeAndLevel) {
  const auto g = tree({-1, 0, 0, 2, 2, 1, 3}, {"root", "x", "b", "ab", "Abc", "a b", "zab"});
  const NodeSearch search(g.get());
  auto nodesOf = [&](const std::vector<unsigned>& positions) {
    std::vector<unsigned> ids;
    for (unsigned p : positions) ids.push_back(search.nodeAt(p).id);
    return ids;
  };
  const std::vector<unsigned> ab = search.findAll("ab");
  // Depth first: root, x, a b, b, ab, zab, Abc.
  EXPECT_EQ(nodesOf(ab), (std::vector<unsigned>{3, 6, 4}));
  EXPECT_EQ(search.countBelow(ab, node(0)), 3u);
  EXPECT_EQ(search.countBelow(ab, node(1)), 0u);
  EXPECT_EQ(search.countBelow(ab, node(2)), 3u);
  EXPECT_EQ(search.countBelow(ab, node(3)), 2u);  // itself and zab
  EXPECT_EQ(search.countBelow(ab, node(6)), 1u);
  EXPECT_EQ(search.countBelow(ab, node(99)), 0u);
  EXPECT_EQ(search.countPerLevel(ab, node(0)), (std::vector<unsigned>{0, 0, 2, 1}));
  EXPECT_EQ(search.countPerLevel(ab, node(2)), (std::vector<unsigned>{0, 2, 1}));
  EXPECT_TRUE(search.countPerLevel(ab, node(1)).empty());
}

TEST(NodeSearchIndex, RankingPutsTheWholeLabelThenItsStartThenShallowerFirst) {
  //   0 data
  //   ├ 1 DataSet   ├ 2 metadata  ├ 3 x ── 5 data ── 7 Data
  //   └ 4 database                └ 6 datum
  const auto g = tree({-1, 0, 0, 0, 0, 3, 3, 5},
                      {"data", "DataSet", "metadata", "x", "database", "data", "datum", "Data"});
  const NodeSearch search(g.get());
  const struct {
    const char* query;
    unsigned limit;
    std::vector<unsigned> expected;  // node ids, best first
  } cases[] = {
      // Whole labels by depth (0, 5, 7), then starts (1, 4), then metadata.
      {"data", 10, {0, 5, 7, 1, 4, 2}},
      {"DATA", 2, {0, 5}},
      {"dat", 10, {0, 1, 4, 5, 6, 7, 2}},  // every "dat..." starts one; depth, then tree order
      {"ata", 10, {0, 1, 2, 4, 5, 7}},     // no whole label nor start: depth, then tree order
      {"", 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<unsigned> ids;
    for (unsigned p : search.ranked(search.findAll(c.query), c.query, c.limit))
      ids.push_back(search.nodeAt(p).id);
    EXPECT_EQ(ids, c.expected);
  }
}

// Every node of the flare fixture, depth first, with its labels from the root.
std::vector<Path> flareNodes() {
  QFile file(VORNIS_APP_FIXTURES "/flare.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<Path> all;
  std::vector<std::pair<QJsonObject, Path>> pending{
      {QJsonDocument::fromJson(file.readAll()).object(), {}}};
  while (!pending.empty()) {
    auto [n, path] = pending.back();
    pending.pop_back();
    path.push_back(n["name"].toString().toStdString());
    all.push_back(path);
    const QJsonArray children = n["children"].toArray();
    for (int i = children.size(); i-- > 0;) pending.push_back({children[i].toObject(), path});
  }
  return all;
}

bool contains(const std::string& label, const std::string& text) {
  return QString::fromStdString(label).contains(QString::fromStdString(text), Qt::CaseInsensitive);
}

class ViewerSearch : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(viewer.open(VORNIS_APP_FIXTURES "/flare.json", error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    window = std::make_unique<MainWindow>(viewer);
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    viewer.widget()->setFocus();
    QApplication::processEvents();
  }
  void TearDown() override { window.reset(); }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Where the keyboard's keys go: an open pop-up, else the focus.
    QWidget* target = QApplication::activePopupWidget();
    if (!target) target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    ScriptRunner::pressKey(target, Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  void find(const char* text) {
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->searchField()->hasFocus());
    QTest::keyClicks(window->searchField(), text);
    QApplication::processEvents();
  }
  Path centrePath() const {
    return viewer.tree().pathLabels(viewer.widget()->navigation().centre());
  }
  // The texts of the labels the last frame placed on screen.
  std::vector<std::string> placedLabels() {
    viewer.widget()->draw();
    QApplication::processEvents();
    std::vector<std::string> texts;
    for (const auto& placed : viewer.widget()->getScene()->getLabelBoard().getPlaced())
      texts.push_back(placed.text);
    return texts;
  }

  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerSearch, TheRootsChildrenAndTheDepthBarCountTheMatchesBelowThem) {
  find("data");
  window->searchCompleter()->popup()->hide();
  const std::vector<Path> all = flareNodes();
  const std::vector<std::string> placed = placedLabels();
  unsigned labelled = 0;
  std::vector<unsigned> perLevel;
  for (const Path& path : all) {
    if (!contains(path.back(), "data")) continue;
    if (perLevel.size() < path.size()) perLevel.resize(path.size(), 0);
    ++perLevel[path.size() - 1];
  }
  for (const Path& child : all) {
    if (child.size() != 2) continue;
    unsigned below = 0;
    for (const Path& path : all)
      below += path.size() >= 2 && path[1] == child[1] && contains(path.back(), "data");
    const std::string shown = below ? child[1] + "  \u00b7  " + std::to_string(below) : child[1];
    SCOPED_TRACE(shown);
    EXPECT_NE(std::find(placed.begin(), placed.end(), shown), placed.end())
        << "on screen: the label with its count";
    labelled += below > 0;
  }
  EXPECT_GE(labelled, 2u) << "the case needs children with matches";
  // The depth bar's boxes below the root: the matches at each level.
  const std::vector<std::string>& notes = viewer.widget()->navigation().levelNotes();
  for (size_t level = 1; level < perLevel.size(); ++level) {
    SCOPED_TRACE(level);
    const std::string expected = perLevel[level] ? std::to_string(perLevel[level]) : "";
    EXPECT_EQ(level < notes.size() ? notes[level] : "", expected);
  }
  // A query taken back takes the counts away.
  window->searchField()->clear();
  QApplication::processEvents();
  EXPECT_TRUE(viewer.widget()->navigation().levelNotes().empty());
  for (const std::string& text : placedLabels())
    EXPECT_EQ(text.find("\u00b7"), std::string::npos) << text;
}

TEST_F(ViewerSearch, F3VisitsEveryMatchOnceInTreeOrder) {
  find("data");
  const std::vector<Path> all = flareNodes();
  std::vector<Path> expected;
  for (const Path& path : all)
    if (contains(path.back(), "data")) expected.push_back(path);
  ASSERT_GE(expected.size(), 5u);
  viewer.widget()->setFocus();
  for (size_t i = 0; i < expected.size(); ++i) {
    press(Qt::Key_F3);
    EXPECT_EQ(centrePath(), expected[i]) << i;
    EXPECT_EQ(window->searchCount()->text(),
              QString("match %1 of %2").arg(i + 1).arg(expected.size()));
  }
  // Past the last, the first again; Shift+F3 goes back to the last.
  press(Qt::Key_F3);
  EXPECT_EQ(centrePath(), expected.front());
  press(Qt::Key_F3, Qt::ShiftModifier);
  EXPECT_EQ(centrePath(), expected.back());
  EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("match "))
      << window->statusBar()->currentMessage().toStdString();
}

TEST_F(ViewerSearch, TheListIsRankedWideAndCountsTheMatches) {
  find("data");
  QAbstractItemModel* listed = window->searchCompleter()->completionModel();
  ASSERT_GE(listed->rowCount(), 3);
  // The two whole "data" labels, the shallower first, then those starting with it.
  EXPECT_EQ(listed->index(0, 0).data().toString(), QString::fromUtf8("data  —  flare › data"));
  EXPECT_EQ(listed->index(1, 0).data().toString(),
            QString::fromUtf8("data  —  flare › vis › data"));
  EXPECT_TRUE(listed->index(2, 0).data().toString().startsWith("Data", Qt::CaseSensitive))
      << listed->index(2, 0).data().toString().toStdString();
  // Wider than the field: the paths are whole.
  QAbstractItemView* popup = window->searchCompleter()->popup();
  const QFontMetrics metrics(popup->font());
  for (int i = 0; i + 1 < listed->rowCount(); ++i)
    EXPECT_LE(metrics.horizontalAdvance(listed->index(i, 0).data().toString()), popup->width());
  // Flare has more "data" than the list shows: its last row says how many.
  const std::vector<Path> all = flareNodes();
  const unsigned total = static_cast<unsigned>(std::count_if(
      all.begin(), all.end(), [](const Path& p) { return contains(p.back(), "data"); }));
  ASSERT_GT(total, SearchPanel::SHOWN_MATCHES);
  EXPECT_TRUE(listed->index(listed->rowCount() - 1, 0)
                  .data()
                  .toString()
                  .startsWith(QString("%1 matches in all").arg(total)));
  // Down twice, then Enter: the second whole label.
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  press(Qt::Key_Return);
  EXPECT_EQ(centrePath(), (Path{"flare", "vis", "data"}));
}

// The find field's walk to targets spread over the depths of a generated
// 200,000-entry folder and of Python's class hierarchy: each is typed, its
// row chosen in the list, and the centre is then that node.
class ViewerFindWalk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void walkTo(const QString& input, const std::vector<vornis::testing::TreeEntry>& targets) {
    std::string error;
    ASSERT_TRUE(viewer.open(input.toStdString(), error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    MainWindow window(viewer);
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    SearchPanel& search = *window.searchPanel();
    for (const auto& target : targets) {
      SCOPED_TRACE(vornis::testing::gotoPath(target));
      search.open();
      window.searchField()->clear();
      QTest::keyClicks(window.searchField(), QString::fromStdString(target.path.back()));
      // The row whose path is the target's (the paths are the rows' tooltips).
      QAbstractItemModel* listed = window.searchCompleter()->completionModel();
      QStringList parts;
      for (const std::string& label : target.path) parts << QString::fromStdString(label);
      const QString path = parts.join(QString::fromUtf8(" \u203a "));
      int row = -1;
      for (int i = 0; i < listed->rowCount() && row < 0; ++i)
        if (listed->index(i, 0).data(Qt::ToolTipRole).toString() == path) row = i;
      ASSERT_GE(row, 0) << "not listed";
      std::string why;
      ASSERT_TRUE(window.walkToMatch(row, why)) << why;
      EXPECT_EQ(viewer.tree().pathLabels(viewer.widget()->navigation().centre()), target.path);
    }
  }
  QTemporaryDir dir;
  Viewer viewer;
};

TEST_F(ViewerFindWalk, ReachesTwentyTargetsOverTheDepthsOfALargeUnbalancedFolder) {
  const auto all = vornis::testing::writeUnbalancedFolder(dir.path(), "big", 200000);
  ASSERT_EQ(all.size(), 200000u);
  const auto targets = vornis::testing::spreadOverDepths(
      all, 20, [](const vornis::testing::TreeEntry&) { return true; });
  ASSERT_EQ(targets.size(), 20u);
  walkTo(dir.filePath("big"), targets);
}

TEST_F(ViewerFindWalk, ReachesTwentyTargetsOverTheDepthsOfPythonsClassHierarchy) {
  const QString tree = dir.filePath("classes.json");
  std::string error;
  ASSERT_TRUE(vornis::testing::writeClassTree(tree, error)) << error;
  const auto all = vornis::testing::jsonTreeEntries(tree);
  // Names the list shows among its ten: a label no other class has.
  std::map<std::string, int> uses;
  for (const auto& entry : all) ++uses[entry.path.back()];
  const auto targets = vornis::testing::spreadOverDepths(
      all, 20, [&](const vornis::testing::TreeEntry& e) { return uses[e.path.back()] == 1; });
  ASSERT_EQ(targets.size(), 20u);
  walkTo(tree, targets);
}

}  // namespace
