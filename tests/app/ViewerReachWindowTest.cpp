// The window while the pointer rests on a node that is not a child of the
// centre: the status bar and the tooltip name it by its path, with its
// figures; a press goes straight there; the layout menu offers the
// weighted icicle and draws it.
#include <gtest/gtest.h>
#include <vornis/CoravelView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SizeProperty.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <iostream>

#include "MainWindow.h"
#include "PluginDirectory.h"
#include "TestApplication.h"
#include "Viewer.h"

namespace vornis {
namespace {

const std::string FLARE = VORNIS_APP_FIXTURES "/flare.json";

class ViewerReachWindow : public ::testing::Test {
 protected:
  // Runs once for all tests here. With the duration scale at zero, a test can check the centre
  // right after a press instead of waiting for a move to play out.
  static void SetUpTestSuite() {
    testsupport::testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(viewer.open(FLARE, error)) << error;
    // A skip in SetUp keeps the test body from running, but TearDown still runs; resetting the
    // window that was never made does nothing.
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    window = std::make_unique<MainWindow>(viewer);
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    viewer.widget()->draw();
    QApplication::processEvents();
  }
  void TearDown() override { window.reset(); }

  // Labels may repeat in a tree: the first match in the graph's node order wins, and the validity
  // check keeps later ones from replacing it. With no match the node returned is invalid, so a
  // caller should check it before use.
  node labelled(const std::string& label) const {
    node found;
    forEach(viewer.graph()->getNodes(), [&](node n) {
      if (!found.isValid() && viewer.tree().label(n) == label) found = n;
    });
    return found;
  }
  // Aims at the node's position in the layout as it is now, so it still hits after the view has
  // moved. A node without a widget position fails the assertion, which leaves only this helper:
  // the test itself goes on.
  void mouse(QEvent::Type type, node n, Qt::MouseButton button = Qt::NoButton) {
    auto* layout = viewer.shownGraph()->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    QPoint at;
    ASSERT_TRUE(viewer.widget()->worldToWidget(layout->getNodeValue(n), at));
    // The last but one argument is the set of buttons held after the event: the pressed one for a
    // press, none for a release or a plain move.
    QMouseEvent event(type, QPointF(at), viewer.widget()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewer.widget(), &event);
    QApplication::processEvents();
  }

  // Declared before the window, which is built on it, so that it is destroyed after it.
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerReachWindow, ANodeAwayFromTheChildrenIsToldByItsPathAndAPressAway) {
  // flare/analytics/cluster: a grandchild of the root, shown at the opening.
  const node cluster = labelled("cluster");
  ASSERT_TRUE(cluster.isValid());
  mouse(QEvent::MouseMove, cluster);
  EXPECT_EQ(viewer.widget()->navigation().hovered(), cluster);
  const QString where = window->whereText();
  EXPECT_TRUE(where.startsWith(QString::fromUtf8("flare › analytics › cluster")))
      << where.toStdString();
  EXPECT_TRUE(where.contains("children")) << "its figures: " << where.toStdString();
  EXPECT_TRUE(
      viewer.widget()->toolTip().startsWith(QString::fromUtf8("flare › analytics › cluster")))
      << viewer.widget()->toolTip().toStdString();
  // A child of the centre keeps its short line: its name and figures.
  mouse(QEvent::MouseMove, labelled("vis"));
  EXPECT_TRUE(window->whereText().startsWith(QString::fromUtf8("vis — ")))
      << window->whereText().toStdString();
  // The pointer was left on vis, so it goes back to cluster before the press, as a real one would.
  mouse(QEvent::MouseMove, cluster);
  mouse(QEvent::MouseButtonPress, cluster, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, cluster, Qt::LeftButton);
  EXPECT_EQ(viewer.widget()->navigation().centre(), cluster);
  // Compared whole, unlike the hover text above: at the centre the path stands without figures.
  EXPECT_EQ(window->whereText(), QString::fromUtf8("flare › analytics › cluster"));
}

TEST_F(ViewerReachWindow, TheLayoutMenuDrawsTheWeightedIcicleAndBack) {
  // Looks two menus deep, and stays null when no choice matches.
  QAction* weighted = nullptr;
  for (QAction* top : window->menuBar()->actions())
    if (QMenu* menu = top->menu())
      for (QAction* item : menu->actions())
        if (QMenu* sub = item->menu())
          for (QAction* choice : sub->actions())
            if (choice->text().contains("Weighted")) weighted = choice;
  ASSERT_NE(weighted, nullptr) << "View > Layout > Weighted";
  auto* size = viewer.shownGraph()->getProperty<SizeProperty>(names::VIEW_SIZE);
  const node vis = labelled("vis");
  weighted->trigger();
  QApplication::processEvents();
  EXPECT_EQ(viewer.layout().kind, LayoutChoice::Kind::WEIGHTED);
  // For example, a bar 10 wide and 3 high passes, while 9 by 3 does not.
  EXPECT_GT(size->getNodeValue(vis).getW(), 3 * size->getNodeValue(vis).getH())
      << "vis, a third of flare, is a long bar";
  EXPECT_TRUE(weighted->isChecked());
  std::string error;
  LayoutChoice tidy;
  ASSERT_TRUE(viewer.setLayout(tidy, error)) << error;
  EXPECT_EQ(size->getNodeValue(vis), size->getNodeDefaultValue()) << "the nodes' one size again";
}

}  // namespace
}  // namespace vornis
