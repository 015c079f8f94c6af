// The depth bar's band and the navigator's leaders, in the window on a
// crowded folder: the opening view and Fit frame the tree above the bar, no
// label is drawn in its band after Fit and after wheel notches in (the band's
// black pixels stay the bar's own), and every leader runs from its node's mark
// to its own label.
#include <gtest/gtest.h>
#include <vornis/CoravelView.h>
#include <vornis/DisplayTree.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/SizeProperty.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <iostream>
#include <random>
#include <set>

#include "MainWindow.h"
#include "PluginDirectory.h"
#include "Viewer.h"

using namespace vornis;

namespace {

void ensureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "vornis-band-test";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

// The black pixels of the band (the bottom `band` rows) of a picture, as (x, y).
std::set<std::pair<int, int>> blackInBand(const QImage& shot, int band) {
  std::set<std::pair<int, int>> black;
  for (int y = shot.height() - band; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QRgb c = shot.pixel(x, y);
      if (std::max({qRed(c), qGreen(c), qBlue(c)}) < 60) black.insert({x, y});
    }
  return black;
}

class ViewerBand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    // 2,500 files of random sizes: a crowded root, a tall tower of groups
    // below it (the tree is fitted by its height).
    ASSERT_TRUE(dir.isValid());
    std::mt19937 random(600);
    for (int i = 0; i < 2500; ++i) {
      QFile file(dir.filePath(QString::asprintf("entry-%04d", i)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.resize(std::uniform_int_distribution<qint64>(1, 1 << 20)(random));
    }
    viewer.setGrouping(Viewer::GROUP_AUTO, 800);
    std::string error;
    ASSERT_TRUE(viewer.open(dir.path().toStdString(), error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    window = std::make_unique<MainWindow>(viewer);
    viewer.widget()->setMinimumSize(800, 600);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    viewer.widget()->setMinimumSize(1, 1);
    viewer.widget()->draw();
    QApplication::processEvents();
  }
  void TearDown() override { window.reset(); }

  GlMainWidget& widget() { return *viewer.widget(); }
  QImage frame() { return widget().grabFrame(); }
  // The band as the widget keeps it, in widget pixels.
  int band() { return widget().bottomBand(); }

  // Every node of the shown graph drawn above the band: its mark's window y.
  void expectTreeAboveTheBand() {
    auto* layout =
        dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
    ASSERT_NE(layout, nullptr);
    int lowest = 0;
    forEach(viewer.shownGraph()->getNodes(), [&](node n) {
      QPoint at;
      if (widget().worldToWidget(layout->getNodeValue(n), at)) lowest = std::max(lowest, at.y());
    });
    EXPECT_LT(lowest, widget().height() - band()) << "a node lies in the band";
  }

  // The band's black pixels are the bar's own: the drawing passing under the
  // bar may darken pixels at the smoothed edges of its outlines and texts
  // (within three pixels of one of the bar's, or a few single ones where a
  // mark's border meets a glyph), never the many pixels of a label's text.
  void expectBandAsTheBars(const QImage& shot, const std::set<std::pair<int, int>>& bar,
                           const std::string& when) {
    std::vector<std::pair<int, int>> stray;
    for (const auto& p : blackInBand(shot, band())) {
      bool nearBar = false;
      for (int dx = -3; dx <= 3 && !nearBar; ++dx)
        for (int dy = -3; dy <= 3 && !nearBar; ++dy)
          nearBar = bar.count({p.first + dx, p.second + dy}) > 0;
      if (!nearBar) stray.push_back(p);
    }
    EXPECT_LE(stray.size(), 12u) << when << ": black pixels in the band away from the bar's "
                                 << ::testing::PrintToString(stray);
  }

  // No label the board placed reaches into the band.
  void expectNoLabelInTheBand() {
    const Viewport& viewport = widget().getScene()->getViewport();
    const float bandTop = float(band()) * float(viewport.height) / float(widget().height());
    for (const GlLabelBoard::Placed& p : widget().getScene()->getLabelBoard().getPlaced())
      EXPECT_GE(p.bottom, bandTop - 0.01f) << p.text;
  }

  QTemporaryDir dir;
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerBand, NoTextInTheDepthBarsBandAfterFitAndWheelNotches) {
  ASSERT_TRUE(viewer.display()->grouping());
  ASSERT_GT(band(), 0) << "the navigator keeps a band for its depth bar";
  EXPECT_EQ(band(), 40 + widget().height() / 20 + 2);
  // The opening view: the whole tree above the bar.
  expectTreeAboveTheBand();
  const QImage opening = frame();
  expectNoLabelInTheBand();
  const std::set<std::pair<int, int>> bar = blackInBand(opening, band());
  ASSERT_FALSE(bar.empty()) << "the bar draws its outlines and numbers";

  // Fit, from the tool bar.
  QAction* fit = nullptr;
  for (QAction* action : window->findChildren<QAction*>())
    if (action->text().remove(QLatin1Char('&')) == "Fit") fit = action;
  ASSERT_NE(fit, nullptr);
  widget().getScene()->getLayer(names::MAIN_LAYER)->getCamera().setZoomFactor(3.0);  // moved off
                                                                                     // first
  fit->trigger();
  QApplication::processEvents();
  expectTreeAboveTheBand();
  expectBandAsTheBars(frame(), bar, "after Fit");
  expectNoLabelInTheBand();

  // Three notches in, high in the view: the rows below the pointer, and
  // their labels, come down to the band.
  const QPoint at(widget().width() / 2, widget().height() / 3);
  for (int notch = 1; notch <= 3; ++notch) {
    QWheelEvent wheel(QPointF(at), QPointF(widget().mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget(), &wheel);
    QApplication::processEvents();
    expectBandAsTheBars(frame(), bar, "after " + std::to_string(notch) + " notches");
    expectNoLabelInTheBand();
  }
}

TEST_F(ViewerBand, EveryLeaderRunsFromItsNodesMarkToItsOwnLabel) {
  frame();
  GlScene& scene = *widget().getScene();
  const Viewport& viewport = scene.getViewport();
  const double toWidget = double(widget().height()) / viewport.height;
  auto* layout =
      dynamic_cast<LayoutProperty*>(viewer.shownGraph()->getProperty(names::VIEW_LAYOUT));
  auto* sizes = dynamic_cast<SizeProperty*>(viewer.shownGraph()->getProperty(names::VIEW_SIZE));
  ASSERT_NE(sizes, nullptr);
  const std::vector<GlLabelBoard::Placed>& placed = scene.getLabelBoard().getPlaced();
  int leaders = 0;
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const GlLabelBoard::Placed& p = placed[i];
    SCOPED_TRACE(p.text);
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(p.left < placed[j].right && placed[j].left < p.right &&
                   p.bottom < placed[j].top && placed[j].bottom < p.top)
          << "meets " << placed[j].text;
    if (!p.leader) continue;
    ++leaders;
    // The mark: the node's box; the leader starts at its edge.
    const Coord at = layout->getNodeValue(node(p.id));
    const float half = sizes->getNodeValue(node(p.id)).getH() / 2;
    QPoint mark, edge;
    ASSERT_TRUE(widget().worldToWidget(at, mark));
    ASSERT_TRUE(widget().worldToWidget(Coord(at.getX(), at.getY() + half, at.getZ()), edge));
    const double x = p.leaderX * toWidget, from = widget().height() - p.leaderFrom * toWidget;
    EXPECT_NEAR(x, mark.x() + 0.5, 4.0) << "the leader starts on the mark";
    EXPECT_NEAR(std::fabs(from - (mark.y() + 0.5)), std::abs(edge.y() - mark.y()), 2.0)
        << "at the edge of the mark";
    EXPECT_TRUE(p.leaderTo == p.bottom || p.leaderTo == p.top) << "it ends on its own label";
    EXPECT_GT(p.leaderX, p.left);
    EXPECT_LT(p.leaderX, p.right);
    for (std::size_t j = 0; j < placed.size(); ++j) {
      if (j == i) continue;
      const GlLabelBoard::Placed& o = placed[j];
      const float low = std::min(p.leaderFrom, p.leaderTo),
                  high = std::max(p.leaderFrom, p.leaderTo);
      EXPECT_FALSE(o.left < p.leaderX && p.leaderX < o.right && o.bottom < high && low < o.top)
          << "crossed by " << o.text;
    }
  }
  EXPECT_GT(leaders, 5) << "a crowded root's labels hang from leaders";
}

}  // namespace
