// The window on a crowded folder made in the test, in process: the search
// ranks by the folder's own depths whatever the groups of crowded nodes
// add; the status bar shows a hovered node's line whole while it has the
// room; Export offers the centre's or the input's name; View › Sort by
// lists each pair in reading order; the tool bar's icons are of one size.
#include <gtest/gtest.h>
#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "AttributeMenus.h"
#include "MainWindow.h"
#include "PluginDirectory.h"
#include "SearchPanel.h"
#include "TestApplication.h"
#include "Viewer.h"
#include "ViewerActions.h"

using namespace vornis;

namespace {

using vornis::testsupport::testApplication;

using Path = std::vector<std::string>;

constexpr int HEAVY = 6;              // folders with many files, kept beside the groups
constexpr int LIGHT = 40;             // folders with one file, grouped
constexpr unsigned KEEP = HEAVY + 1;  // the heavy ones and the last light one

void write(const QString& path, int bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(QByteArray(bytes, 'x'));
}

class ViewerWindowPolish : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  // docs/heavyN/deep/README (three levels down) in the folders the view
  // keeps, docs/lightN/README (two levels down) in those it groups but
  // the last.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.filePath("docs");
    for (int i = 0; i < HEAVY; ++i) {
      const QString heavy = root + QString("/heavy%1").arg(i);
      for (int f = 0; f < 20; ++f) write(heavy + QString("/data%1.bin").arg(f), 4096);
      write(heavy + "/deep/README", 10);
    }
    for (int i = 0; i < LIGHT; ++i)
      write(root + QString("/light%1/README").arg(i, 2, 10, QChar('0')), 10);
    // The last light one a little heavier: kept beside the heavy ones,
    // shown before the grouped ones, though last of them in the folder.
    write(root + QString("/light%1/more").arg(LIGHT - 1), 100);
    viewer.setGrouping(static_cast<int>(KEEP), 800);
    std::string error;
    ASSERT_TRUE(viewer.open(root.toStdString(), error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    ASSERT_NE(viewer.display(), nullptr);
    ASSERT_TRUE(viewer.display()->grouping()) << "the case needs groups";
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
  Path centrePath() const {
    return viewer.tree().pathLabels(viewer.widget()->navigation().centre());
  }
  node at(const std::string& path) {
    std::string error;
    return ViewerActions::find(viewer, path, error);
  }

  QTemporaryDir dir;
  QString root;
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerWindowPolish, SearchListsTheShallowerMatchesFirstThoughTheyAreInGroups) {
  window->searchPanel()->open();
  QTest::keyClicks(window->searchField(), "readme");
  QApplication::processEvents();
  QAbstractItemModel* listed = window->searchCompleter()->completionModel();
  ASSERT_EQ(listed->rowCount(), static_cast<int>(SearchPanel::SHOWN_MATCHES) + 1);
  // The rows shown are the READMEs two levels down in the folder's order,
  // most of them in groups; the three-level ones of the kept folders and
  // the kept light39 (shown before the groups) come after them.
  for (int i = 0; i < static_cast<int>(SearchPanel::SHOWN_MATCHES); ++i) {
    const QString folder = QString("light%1").arg(i, 2, 10, QChar('0'));
    EXPECT_EQ(listed->index(i, 0).data(Qt::ToolTipRole).toString(),
              QString::fromUtf8("docs \u203a %1 \u203a README").arg(folder));
    // Its folder inside a group, as the case needs.
    EXPECT_TRUE(
        viewer.display()->isGroup(viewer.shownTree().parent(at("docs/" + folder.toStdString()))))
        << folder.toStdString();
  }
  // The first is gone to with Enter.
  window->searchCompleter()->popup()->hide();
  QTest::keyClick(window->searchField(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(centrePath(), (Path{"docs", "light00", "README"}));
}

TEST_F(ViewerWindowPolish, F3GoesThroughTheMatchesInTheFoldersOrderThoughTheyAreInGroups) {
  window->searchPanel()->open();
  QTest::keyClicks(window->searchField(), "readme");
  window->searchCompleter()->popup()->hide();
  QApplication::processEvents();
  // The folder's order: heavy0 ... heavy5 (three levels down), then light00
  // ... light39; the view shows light39 before the groups, the folder last.
  std::vector<Path> expected;
  for (int i = 0; i < HEAVY; ++i)
    expected.push_back({"docs", "heavy" + std::to_string(i), "deep", "README"});
  for (int i = 0; i < LIGHT; ++i)
    expected.push_back(
        {"docs", QString("light%1").arg(i, 2, 10, QChar('0')).toStdString(), "README"});
  for (size_t i = 0; i < expected.size(); ++i) {
    std::string error;
    ASSERT_TRUE(window->searchPanel()->step(true, error)) << error;
    ASSERT_EQ(centrePath(), expected[i]) << "match " << i + 1;
  }
  std::string error;
  ASSERT_TRUE(window->searchPanel()->step(true, error)) << error;
  EXPECT_EQ(centrePath(), expected.front()) << "past the last, the first again";
}

TEST_F(ViewerWindowPolish, TheStatusBarShowsAHoveredNodesLineWholeWhileItHasTheRoom) {
  const node heavy = at("docs/heavy0");
  ASSERT_TRUE(heavy.isValid());
  // The pointer out of the window's way, which its resizes would bring
  // under it (a move there takes the highlight away).
  // The X server moves it in its own time: the events of the move are
  // awaited before the highlight, which they would take away.
  const QPoint away = window->screen()->geometry().bottomRight() - QPoint(2, 2);
  QCursor::setPos(away);
  for (int i = 0; i < 100 && QCursor::pos() != away; ++i) QTest::qWait(10);
  QTest::qWait(100);
  // The centre's figures first take the bar's middle; the hovered node's
  // line takes their place.
  ASSERT_FALSE(window->figuresLabel()->text().isEmpty());
  ASSERT_TRUE(viewer.widget()->navigation().requestHighlight(heavy));
  QApplication::processEvents();
  const QString line = window->whereText();
  ASSERT_TRUE(line.startsWith("heavy0 \u2014 ")) << line.toStdString();
  const QFontMetrics metrics(window->whereLabel()->font());
  ASSERT_LT(
      metrics.horizontalAdvance(line) + metrics.horizontalAdvance(window->infoLabel()->text()),
      window->statusBar()->width() - 60)
      << "the case needs a bar with room for both";
  EXPECT_EQ(window->whereLabel()->text(), line) << "elided with room to spare";
  EXPECT_EQ(window->infoLabel()->text().toStdString().find("\u2026"), std::string::npos);
  // Narrow, the bar elides; wide again, it shows the whole line again.
  window->resize(420, 800);
  QApplication::processEvents();
  EXPECT_NE(window->whereLabel()->text(), line);
  window->resize(1200, 800);
  QApplication::processEvents();
  ASSERT_EQ(window->whereText(), line) << "the highlight stayed";
  EXPECT_EQ(window->whereLabel()->text(), line);
}

TEST_F(ViewerWindowPolish, ANarrowWindowKeepsAShortPathWholeAndElidesTheFiguresInstead) {
  ASSERT_TRUE(viewer.widget()->navigation().requestCentre(at("docs/heavy0/deep")));
  window->resize(520, 800);
  QApplication::processEvents();
  const QString path = window->whereText();
  ASSERT_EQ(path, QString::fromUtf8("docs \u203a heavy0 \u203a deep"));
  EXPECT_EQ(window->whereLabel()->text(), path);
  const QString shown = window->figuresLabel()->text() + window->infoLabel()->text();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << "the figures give way: " << shown.toStdString();
}

TEST_F(ViewerWindowPolish, ExportOffersTheCentresNameElseTheInputsAsAPlainFileName) {
  EXPECT_EQ(MainWindow::exportName(viewer), "docs.png") << "at the root: the input's";
  ASSERT_TRUE(viewer.widget()->navigation().requestCentre(at("docs/heavy3")));
  EXPECT_EQ(MainWindow::exportName(viewer), "heavy3.png");
  // In a group: its owner's name.
  ASSERT_TRUE(viewer.widget()->navigation().requestCentre(at("docs")));
  node group;
  forEach(viewer.shownGraph()->getOutNodes(at("docs")), [&](node n) {
    if (viewer.display()->isGroup(n)) group = n;
  });
  ASSERT_TRUE(group.isValid());
  ASSERT_TRUE(viewer.widget()->navigation().requestCentre(group));
  EXPECT_EQ(MainWindow::exportName(viewer), "docs.png");
}

TEST(ViewerExportName, ANameFromTheDataIsMadeAPlainFileName) {
  testApplication();
  PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Labels a file name must not take as they are: a folder, a hidden file,
  // a control character, nothing left.
  const struct {
    const char* label;
    const char* offered;
  } cases[] = {{"a/../../etc/x", "a_.._.._etc_x.png"},
               {"..hidden", "hidden.png"},
               {"tab\there", "tab_here.png"},
               {"..", "vornis.png"},
               {"Homo sapiens", "Homo sapiens.png"}};
  QJsonArray children;
  for (const auto& c : cases) children.append(QJsonObject{{"name", c.label}});
  const QString input = dir.filePath("names.json");
  QFile file(input);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QJsonDocument(QJsonObject{{"name", "top"}, {"children", children}}).toJson());
  file.close();
  Viewer viewer;
  std::string error;
  ASSERT_TRUE(viewer.open(input.toStdString(), error)) << error;
  if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
  EXPECT_EQ(MainWindow::exportName(viewer), "names.png");
  const node top = viewer.tree().root();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    node child;
    forEach(viewer.graph()->getOutNodes(top), [&](node n) {
      if (viewer.tree().label(n) == c.label) child = n;
    });
    ASSERT_TRUE(child.isValid());
    ASSERT_TRUE(viewer.widget()->navigation().requestCentre(child));
    EXPECT_EQ(MainWindow::exportName(viewer), c.offered);
    ASSERT_TRUE(viewer.widget()->navigation().requestCentre(top));
  }
}

TEST_F(ViewerWindowPolish, SortByListsEachPairInReadingOrder) {
  QStringList entries;
  for (QAction* action : window->attributeMenus()->sortMenu()->actions())
    if (!action->isSeparator()) entries << action->text();
  const QStringList expected = {"Input order",
                                "Name (A to Z)",
                                "Name (Z to A)",
                                "size (largest first)",
                                "size (smallest first)",
                                "diskUsage (largest first)",
                                "diskUsage (smallest first)",
                                "files (largest first)",
                                "files (smallest first)",
                                "modified (newest first)",
                                "modified (oldest first)",
                                "kind (A to Z)",
                                "kind (Z to A)"};
  EXPECT_EQ(entries, expected) << entries.join(", ").toStdString();
  // Newest first is the newest first: everything two hours old but heavy1
  // (ten minutes) and light05 (twenty).
  const auto now = std::filesystem::file_time_type::clock::now();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.toStdString()))
    std::filesystem::last_write_time(entry.path(), now - std::chrono::hours(2));
  for (const auto& [name, age] : {std::pair<const char*, int>{"heavy1", 10}, {"light05", 20}}) {
    const std::string folder = (root + "/" + name).toStdString();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      std::filesystem::last_write_time(entry.path(), now - std::chrono::minutes(age));
    std::filesystem::last_write_time(folder, now - std::chrono::minutes(age));
  }
  window->refresh();
  for (QAction* action : window->attributeMenus()->sortMenu()->actions())
    if (action->text() == "modified (newest first)") action->trigger();
  QApplication::processEvents();
  std::vector<std::string> order;
  forEach(viewer.graph()->getOutNodes(viewer.tree().root()),
          [&](node n) { order.push_back(viewer.tree().label(n)); });
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], "heavy1");
  EXPECT_EQ(order[1], "light05");
}

TEST_F(ViewerWindowPolish, TheToolBarsIconsAreDrawnAtOneSizeOnOneLine) {
  auto* bar = window->findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(bar, nullptr);
  const QSize size = bar->iconSize();
  int buttons = 0;
  std::vector<std::pair<QString, int>> tops;  // the first row of ink of each icon
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    QAction* action = button->defaultAction();
    if (!action || action->icon().isNull() || !button->isVisible()) continue;
    SCOPED_TRACE(action->iconText().toStdString());
    ++buttons;
    EXPECT_EQ(action->icon().actualSize(size), size) << "drawn smaller than the others";
    // The icon drawn where the button draws it: its first row of ink.
    const QImage shot = button->grab().toImage();
    const QRgb background = shot.pixel(1, shot.height() / 2);
    int top = -1;
    // Inside the frame a checked button draws.
    for (int y = 3; y < shot.height() / 2 && top < 0; ++y)
      for (int x = 6; x + 6 < shot.width() && top < 0; ++x)
        if (qGray(shot.pixel(x, y)) + 24 < qGray(background)) top = y;
    tops.emplace_back(action->iconText(), top);
  }
  EXPECT_GE(buttons, 6);
  for (const auto& [name, top] : tops)
    EXPECT_NEAR(top, tops.front().second, 3) << name.toStdString() << " sits higher or lower";
}

}  // namespace
