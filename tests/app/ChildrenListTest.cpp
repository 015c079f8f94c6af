// The children list in process: its model over a grouped folder (rows,
// sorting, filtering, where each row is shown), and the dock in the window
// following the navigator both ways with real Qt events.
#include <gtest/gtest.h>
#include <vornis/DisplayTree.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <iostream>
#include <random>

#include "ChildrenList.h"
#include "ChildrenListModel.h"
#include "MainWindow.h"
#include "PluginDirectory.h"
#include "TestApplication.h"
#include "Viewer.h"

using namespace vornis;

namespace {

using vornis::testsupport::testApplication;

// A folder of 40 files c00 .. c39 of random sizes (fixed seed), and a
// folder "sub" holding three files.
struct Folder {
  QTemporaryDir dir;
  std::vector<qint64> sizes;
  Folder() {
    std::mt19937 random(40);
    for (int i = 0; i < 40; ++i) {
      sizes.push_back(std::uniform_int_distribution<qint64>(1, 1 << 24)(random));
      QFile file(dir.filePath(QString::asprintf("c%02d", i)));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.resize(sizes.back());
    }
    QDir(dir.path()).mkdir("sub");
    for (const char* name : {"x", "y", "z"}) {
      QFile file(dir.filePath(QString("sub/") + name));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    }
  }
};

class ChildrenListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    ASSERT_TRUE(folder.dir.isValid());
    viewer.setGrouping(5, 800);
    std::string error;
    ASSERT_TRUE(viewer.open(folder.dir.path().toStdString(), error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
  }
  void openWindow() {
    // The display's pointer away from where the window opens: no event of
    // its own reaches the window, the test's own moves alone hover.
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    window = std::make_unique<MainWindow>(viewer);
    window->resize(1300, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    viewer.widget()->draw();
    QApplication::processEvents();
  }
  void TearDown() override { window.reset(); }

  node root() const { return viewer.tree().root(); }
  node centre() const { return viewer.widget()->navigation().centre(); }
  node byName(const std::string& name) const {
    std::string error;
    return viewer.tree().find({viewer.tree().label(root()), name}, error);
  }
  // Where a node of the shown graph is on the view's widget.
  QPoint onScreen(node n) const {
    auto* layout =
        dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
    QPoint at;
    EXPECT_TRUE(layout && viewer.widget()->worldToWidget(layout->getNodeValue(n), at));
    return at;
  }

  Folder folder;
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

std::vector<std::string> names(const ChildrenListModel& model) {
  std::vector<std::string> out;
  for (int row = 0; row < model.rowCount(); ++row)
    out.push_back(model.index(row, ChildrenListModel::NAME).data().toString().toStdString());
  return out;
}

TEST_F(ChildrenListTest, TheRowsAreEveryChildGroupedOrNotSortableAndFiltered) {
  ASSERT_TRUE(viewer.display()->grouping());
  ChildrenListModel model(viewer);
  model.setCentre(root());
  // Every child of the folder, in the tree's order (the importer's: by name).
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) expected.push_back(QString::asprintf("c%02d", i).toStdString());
  expected.push_back("sub");
  EXPECT_EQ(names(model), expected);
  EXPECT_EQ(model.listedCount(), 41u);

  // A grouped child stands in the view for its group; a kept one for itself.
  const DisplayTree& display = *viewer.display();
  for (int row = 0; row < model.rowCount(); ++row) {
    const node shown = model.shownNodeAt(row);
    EXPECT_EQ(shown, display.shownChildHolding(model.nodeAt(row), root()));
    EXPECT_EQ(display.isGroup(shown), shown != model.nodeAt(row));
  }
  EXPECT_EQ(viewer.shownGraph()->outdeg(root()), 6u) << "5 kept and a group";

  // By size, largest first: the order of the sizes; ties keep the tree's order.
  model.sort(ChildrenListModel::WEIGHT, Qt::DescendingOrder);
  for (int row = 1; row < model.rowCount(); ++row)
    EXPECT_GE(
        model.index(row - 1, ChildrenListModel::WEIGHT)
            .data(ChildrenListModel::SORT_ROLE)
            .toDouble(),
        model.index(row, ChildrenListModel::WEIGHT).data(ChildrenListModel::SORT_ROLE).toDouble());
  const int biggest =
      int(std::max_element(folder.sizes.begin(), folder.sizes.end()) - folder.sizes.begin());
  EXPECT_EQ(names(model).front(), QString::asprintf("c%02d", biggest).toStdString());
  const std::vector<std::string> bySize = names(model);
  EXPECT_EQ(bySize.back(), "sub") << "an empty folder weighs least";
  EXPECT_EQ(model.rowOf(byName("c07")),
            int(std::find(bySize.begin(), bySize.end(), "c07") - bySize.begin()));
  // By descendants: "sub" (3) first.
  model.sort(ChildrenListModel::DESCENDANTS, Qt::DescendingOrder);
  EXPECT_EQ(names(model).front(), "sub");
  EXPECT_EQ(model.index(0, ChildrenListModel::DESCENDANTS).data().toString(), "3");
  // By name, backwards.
  model.sort(ChildrenListModel::NAME, Qt::DescendingOrder);
  EXPECT_EQ(names(model).front(), "sub");
  EXPECT_EQ(names(model).back(), "c00");

  // The filter keeps the sort and finds rows without case.
  model.setFilter("C3");
  EXPECT_EQ(names(model), (std::vector<std::string>{"c39", "c38", "c37", "c36", "c35", "c34", "c33",
                                                    "c32", "c31", "c30"}));
  EXPECT_EQ(model.rowOf(byName("c00")), -1);
  EXPECT_EQ(model.rowOf(byName("c35")), 4);
  model.setFilter("");
  EXPECT_EQ(model.rowCount(), 41);

  // A group's rows are its members, all of them.
  node firstGroup;
  forEach(viewer.shownGraph()->getOutNodes(root()), [&](node n) {
    if (display.isGroup(n)) firstGroup = n;
  });
  ASSERT_TRUE(firstGroup.isValid());
  model.setCentre(firstGroup);
  EXPECT_EQ(model.listedCount(), 36u);
  EXPECT_EQ(model.rowCount(), 36);
}

// The list's row of a user's node, and where it is on the list's viewport.
QPoint rowCentre(ChildrenList& list, node n) {
  const int row = list.model()->rowOf(n);
  EXPECT_GE(row, 0);
  list.view()->scrollTo(list.model()->index(row, 0));
  return list.view()->visualRect(list.model()->index(row, 0)).center();
}

TEST_F(ChildrenListTest, TheDockFollowsTheViewAndTheViewFollowsTheDock) {
  openWindow();
  ChildrenList& list = *window->childrenList();
  ASSERT_TRUE(list.isVisible());
  EXPECT_EQ(list.model()->centre(), root());
  EXPECT_EQ(list.model()->rowCount(), 41);
  EXPECT_EQ(list.windowTitle().toStdString(),
            "Children of " + viewer.tree().label(root()) + " (41)");

  // A row hovered: the view highlights the child as the pointer does.
  const DisplayTree& display = *viewer.display();
  node kept;
  forEach(viewer.shownGraph()->getOutNodes(root()), [&](node n) {
    if (!kept.isValid() && !display.isGroup(n)) kept = n;
  });
  ASSERT_TRUE(kept.isValid());
  // The move is given to the rows as the pointer's: the display's pointer
  // stays away from the window (other tests' windows on the same display
  // would take a real pointer's events).
  const QPoint overKept = rowCentre(list, kept);
  QMouseEvent overRow(QEvent::MouseMove, QPointF(overKept), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(list.view()->viewport(), &overRow);
  QApplication::processEvents();
  EXPECT_EQ(viewer.widget()->navigation().hovered(), kept);

  // A child hovered in the view: its row is selected.
  node other;
  forEach(viewer.shownGraph()->getOutNodes(root()), [&](node n) {
    if (!display.isGroup(n) && n != kept) other = n;
  });
  const QPoint at = onScreen(other);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewer.widget(), &move);
  QApplication::processEvents();
  ASSERT_EQ(viewer.widget()->navigation().hovered(), other)
      << at.x() << "," << at.y() << " widget " << viewer.widget()->width() << "x"
      << viewer.widget()->height() << " other " << other.id;
  EXPECT_EQ(list.view()->currentIndex().row(), list.model()->rowOf(other));
  EXPECT_TRUE(
      list.view()->selectionModel()->isRowSelected(list.model()->rowOf(other), QModelIndex()));

  // A click on a grouped row re-centres on it through its groups; the list
  // then shows its children.
  // Filtered first: the title counts what is shown of all; the filter,
  // which none of the new centre's children would pass, goes with the
  // re-centring.
  const node sub = byName("sub");
  ASSERT_TRUE(display.isGroup(display.shownChildHolding(sub, root())));
  auto* filter = list.findChild<QLineEdit*>();
  ASSERT_NE(filter, nullptr);
  QTest::keyClicks(filter, "su");
  EXPECT_EQ(list.model()->rowCount(), 1);
  EXPECT_EQ(list.windowTitle().toStdString(),
            "Children of " + viewer.tree().label(root()) + " (1 of 41)");
  QTest::mouseClick(list.view()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(list, sub));
  QApplication::processEvents();
  EXPECT_EQ(centre(), sub);
  EXPECT_TRUE(filter->text().isEmpty());
  EXPECT_EQ(list.model()->rowCount(), 3);
  EXPECT_EQ(names(*list.model()), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(list.windowTitle().toStdString(), "Children of sub (3)");

  // Backspace in the list climbs one level of the view: into the group that holds "sub".
  list.view()->setFocus();
  QTest::keyClick(list.view(), Qt::Key_Backspace);
  QApplication::processEvents();
  EXPECT_TRUE(display.isGroup(centre()));
  EXPECT_EQ(list.model()->rowOf(sub), list.model()->rowCount() - 1) << "the last, lightest member";

  // Enter on the current row re-centres on it.
  list.view()->setCurrentIndex(list.model()->index(0, 0));
  const node first = list.model()->nodeAt(0);
  QTest::keyClick(list.view(), Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(centre(), first);
}

}  // namespace
