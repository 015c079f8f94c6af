// View > Layout in a window: the phylogram and back, its scale bar, and a
// tree without lengths said in the status bar.
#include <gtest/gtest.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScaleBar.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iostream>

#include "MainWindow.h"
#include "PluginDirectory.h"
#include "TestApplication.h"
#include "Viewer.h"

using namespace vornis;

namespace {

const char* const MAMMALS = "/usr/share/phast/data/exoniphy/mammals/cftr25_hybrid.nh";

// The action of the menu bar under View > Layout whose text starts with prefix.
QAction* layoutAction(MainWindow& window, const QString& prefix) {
  for (QAction* top : window.menuBar()->actions()) {
    if (!top->menu() || top->text().remove('&') != "View") continue;
    for (QAction* entry : top->menu()->actions()) {
      if (!entry->menu() || entry->text().remove('&') != "Layout") continue;
      for (QAction* choice : entry->menu()->actions())
        if (choice->text().remove('&').startsWith(prefix)) return choice;
    }
  }
  return nullptr;
}

float yOf(Viewer& viewer, const std::string& label) {
  Graph* g = viewer.shownGraph();
  auto* labels = g->getProperty<StringProperty>(names::VIEW_LABEL);
  auto* layout = g->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  float y = 0;
  forEach(g->getNodes(), [&](node n) {
    if (labels->getNodeValue(n) == label) y = layout->getNodeValue(n).y;
  });
  return y;
}

// How many nodes have a size of their own (a phylogram's smaller clade
// marks) and whether the edges are drawn as elbows, which another layout
// does not keep.
std::pair<std::size_t, bool> ownSizesAndElbows(Viewer& viewer) {
  Graph* g = viewer.shownGraph();
  const GlGraphComposite* composite = viewer.widget()->getScene()->getGlGraphComposite();
  return {g->getProperty<SizeProperty>(names::VIEW_SIZE)->nodeStore().storedCount(),
          composite && composite->getRenderingParameters().isElbowEdges()};
}

TEST(ViewerLayoutMenu, PhylogramAndBack) {
  testsupport::testApplication();
  PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  Viewer viewer;
  std::string error;
  ASSERT_TRUE(viewer.open(MAMMALS, error)) << error;
  if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
  MainWindow window(viewer);
  window.resize(900, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Where the tidy layout puts a tip, to compare.
  const float tidyHuman = yOf(viewer, "human");
  QAction* phylogram = layoutAction(window, "Phylogram");
  QAction* tidy = layoutAction(window, "Tidy");
  QAction* align = layoutAction(window, "Align tips");
  ASSERT_TRUE(phylogram && tidy && align);
  EXPECT_TRUE(tidy->isChecked());
  EXPECT_FALSE(align->isEnabled());
  phylogram->trigger();
  EXPECT_EQ(viewer.layout().kind, LayoutChoice::Kind::PHYLOGRAM);
  EXPECT_TRUE(phylogram->isChecked());
  EXPECT_TRUE(align->isEnabled());
  EXPECT_NE(yOf(viewer, "human"), tidyHuman);
  // 24 clades of 25 tips.
  EXPECT_EQ(ownSizesAndElbows(viewer), std::make_pair(std::size_t(24), true));
  EXPECT_NE(viewer.widget()->getForeground(), nullptr) << "the scale bar is drawn";
  viewer.widget()->draw();
  QApplication::processEvents();
  EXPECT_GT(viewer.scaleBar().shownLength(), 0);
  align->trigger();
  EXPECT_FLOAT_EQ(yOf(viewer, "human"), yOf(viewer, "fugu"));
  tidy->trigger();
  EXPECT_FLOAT_EQ(yOf(viewer, "human"), tidyHuman);
  EXPECT_EQ(ownSizesAndElbows(viewer), std::make_pair(std::size_t(0), false));
  EXPECT_EQ(viewer.widget()->getForeground(), nullptr);

  // A tree without lengths: drawn by levels, said in the status bar.
  QTemporaryDir dir;
  const std::string plain = dir.filePath("plain.nwk").toStdString();
  std::ofstream(plain) << "((a,b),c);";
  ASSERT_TRUE(viewer.open(plain, error)) << error;
  layoutAction(window, "Phylogram")->trigger();
  EXPECT_TRUE(window.statusBar()->currentMessage().contains("no branch lengths"))
      << window.statusBar()->currentMessage().toStdString();
}

}  // namespace
