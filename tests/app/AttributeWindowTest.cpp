// The window on a tree with attributes, driven by real Qt events: the
// status bar's and the tooltip's figures, the weight on the children's
// labels, and the View menu's colouring and sorting, which keep the user
// where they are.
#include <gtest/gtest.h>
#include <vornis/ColorProperty.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlLayer.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>

#include "AttributeMenus.h"
#include "MainWindow.h"
#include "PluginDirectory.h"
#include "TestApplication.h"
#include "Viewer.h"
#include "ViewerState.h"

using namespace vornis;

namespace {

using vornis::testsupport::testApplication;

// e has two children: c (0.5 above a 1 and b 2) and d (3). With the branch
// lengths as the weight: e 6.5, c 3.5, d 3.
const char* const NEWICK = "((a:1,b:2)c:0.5,d:3)e;";

// Fixture in which each test gets its own tree file, viewer and window. SetUp opens the tree,
// activates the navigator and sets the weight before the window is built; the tests then act
// through mouse events and menu entries, and read the result back from the window, the drawn frame
// or the viewer's JSON state.
class AttributeWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    // With a duration scale of zero the animations take no time, so a test can read the view right
    // after the events are processed.
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("tree.nwk");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(NEWICK);
    file.close();
    std::string error;
    ASSERT_TRUE(viewer.open(path.toStdString(), error)) << error;
    // Without the navigator there is nothing to drive, so the test is skipped and its body does
    // not run. TearDown still runs then, with window null, which reset() accepts.
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    ASSERT_TRUE(viewer.setWeight("branchLength", error)) << error;
    window = std::make_unique<MainWindow>(viewer);
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    viewer.widget()->draw();
    QApplication::processEvents();
  }
  // The window holds on to the viewer it was built from, so it goes first, while the viewer still
  // exists.
  void TearDown() override { window.reset(); }

  // Gives an invalid node when no label matches, and the last match if several do; the labels in
  // NEWICK are unique.
  node named(const std::string& label) const {
    node found;
    forEach(viewer.graph()->getNodes(), [&](node n) {
      if (viewer.tree().label(n) == label) found = n;
    });
    return found;
  }
  node centre() const { return viewer.widget()->navigation().centre(); }
  // A real mouse event at the node's pixel.
  void mouse(QEvent::Type type, node n, Qt::MouseButton button = Qt::NoButton) {
    auto* layout = viewer.graph()->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    QPoint at;
    // A fatal assertion leaves only this helper: the calling test goes on, without the event
    // having been sent.
    ASSERT_TRUE(viewer.widget()->worldToWidget(layout->getNodeValue(n), at));
    QMouseEvent event(type, at, button, button == Qt::NoButton ? Qt::NoButton : button,
                      Qt::NoModifier);
    // sendEvent delivers the event before it returns; processEvents then runs whatever the
    // handlers have queued.
    QApplication::sendEvent(viewer.widget(), &event);
    QApplication::processEvents();
  }
  // The pointer arrives before it presses, as a real one does, so the node is already hovered when
  // the button goes down.
  void click(node n) {
    mouse(QEvent::MouseMove, n);
    mouse(QEvent::MouseButtonPress, n, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, n, Qt::LeftButton);
  }
  // The menu entry of View › menu with that text.
  void choose(QMenu* menu, const QString& text) {
    // Looks only at the menu's direct entries and needs the exact text; the first match is
    // triggered and ends the search.
    for (QAction* action : menu->actions())
      if (action->text() == text) {
        action->trigger();
        QApplication::processEvents();
        return;
      }
    ADD_FAILURE() << "no entry " << text.toStdString();
  }
  nlohmann::json state() const { return nlohmann::json::parse(ViewerState::toJson(viewer)); }
  // The texts the frame drew for the navigator's labels.
  std::vector<std::string> overlayTexts() {
    // The image is not used: grabbing a frame makes the label board hold the placements of the
    // current state.
    viewer.widget()->grabFrame();
    std::vector<std::string> texts;
    for (const auto& p : viewer.widget()->getScene()->getLabelBoard().getPlaced())
      if (p.overlay) texts.push_back(p.text);
    // Sorted so that the expected lists do not depend on the order in which labels are placed.
    std::sort(texts.begin(), texts.end());
    return texts;
  }

  // Members are destroyed in reverse order: the window, then the viewer, and last the folder with
  // the tree file.
  QTemporaryDir dir;
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(AttributeWindow, StatusBarAndTooltipGiveTheWeightItsShareAndTheShape) {
  EXPECT_EQ(window->whereText(), "e");
  // With nothing hovered the figures are those of the centre, e: 0.5 + 1 + 2 + 3 = 6.5, and its
  // descendants are c, d, a and b.
  EXPECT_EQ(window->figuresLabel()->text(),
            QString::fromUtf8("branchLength 6.5 — 2 children, 4 descendants"));
  mouse(QEvent::MouseMove, named("c"));
  // c weighs 0.5 + 1 + 2 = 3.5, and 3.5 / 6.5 = 53.8 %, shown as 54 %.
  EXPECT_EQ(
      window->whereText(),
      QString::fromUtf8("c — branchLength 3.5, 54 % of its parent — 2 children, 2 descendants"));
  EXPECT_EQ(window->figuresLabel()->text(), "") << "the hovered node's figures take the place";
  EXPECT_EQ(
      viewer.widget()->toolTip(),
      QString::fromUtf8("c — branchLength 3.5, 54 % of its parent — 2 children, 2 descendants\n"
                        "branchLength: 3.5 in all (own 0.5)"));
  const nlohmann::json s = state();
  EXPECT_EQ(s["hovered"], "c");
  EXPECT_EQ(s["hoveredNode"]["path"], (std::vector<std::string>{"e", "c"}));
  // "attributes" holds the node's own value, "totals" the sum over its subtree.
  EXPECT_EQ(s["hoveredNode"]["attributes"]["branchLength"], 0.5);
  EXPECT_EQ(s["hoveredNode"]["totals"]["branchLength"], 3.5);
  EXPECT_EQ(s["hoveredNode"]["descendants"], 2);
  // Hovering c does not move the centre, which still gives the figures of e.
  EXPECT_EQ(s["centre"]["totals"]["branchLength"], 6.5);
}

TEST_F(AttributeWindow, TheChildrensLabelsCarryTheWeightWhereThereIsRoom) {
  // The children carry it; the centre, e, is named alone.
  EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"c 3.5", "d 3", "e"}));
  std::string error;
  ASSERT_TRUE(viewer.setWeight("", error));  // Newick has no weight of its own
  EXPECT_EQ(overlayTexts(), (std::vector<std::string>{"c", "d", "e"}));
}

TEST_F(AttributeWindow, ColourBySetsTheFillsTheNavigatorShowsAndALegend) {
  // With c at the centre, a and b are the children the navigator draws, and a jump back to the
  // root would be noticed.
  click(named("c"));
  ASSERT_EQ(centre(), named("c"));
  const QImage before = viewer.widget()->grabFrame();
  choose(window->attributeMenus()->colourMenu(), "branchLength");
  EXPECT_EQ(viewer.colouredBy(), "branchLength");
  EXPECT_EQ(centre(), named("c")) << "the user stays where they are";
  auto* colours = viewer.graph()->getProperty<ColorProperty>(names::VIEW_COLOR);
  // The branch lengths of a and b differ, 1 and 2, so their colours must too.
  EXPECT_NE(colours->getNodeValue(named("a")), colours->getNodeValue(named("b")));
  ASSERT_NE(viewer.widget()->getForeground(), nullptr) << "a legend is drawn";
  // The navigator draws its children in the new colours: the pixel at a.
  auto* layout = viewer.graph()->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  QPoint at;
  // This one pixel is read in all three frames, which compares like with like only while the view
  // does not move.
  ASSERT_TRUE(viewer.widget()->worldToWidget(layout->getNodeValue(named("a")), at));
  const QImage after = viewer.widget()->grabFrame();
  EXPECT_NE(before.pixel(at), after.pixel(at));
  const Color fill = colours->getNodeValue(named("a"));
  // The mask drops the alpha byte, so only red, green and blue are compared.
  EXPECT_EQ(after.pixel(at) & 0xffffffu, qRgb(fill.r, fill.g, fill.b) & 0xffffffu)
      << "undimmed, as the navigator shows its children";

  choose(window->attributeMenus()->colourMenu(), "None");
  EXPECT_EQ(viewer.colouredBy(), "");
  EXPECT_EQ(viewer.widget()->getForeground(), nullptr);
  EXPECT_EQ(viewer.widget()->grabFrame().pixel(at), before.pixel(at));
}

TEST_F(AttributeWindow, SortByReordersTheChildrenAndKeepsTheCentre) {
  EXPECT_EQ(state()["labels"], (std::vector<std::string>{"c", "d"}));
  // Input order puts c (3.5) before d (3), so sorting by smallest first has to swap them.
  choose(window->attributeMenus()->sortMenu(), "branchLength (smallest first)");
  EXPECT_EQ(viewer.sortedBy(), "branchLength");
  EXPECT_EQ(state()["labels"], (std::vector<std::string>{"d", "c"})) << "3 before 3.5";
  click(named("c"));
  ASSERT_EQ(centre(), named("c"));
  // Smallest first leaves a (1) before b (2), the same as input order; only the next sort, by name
  // backwards, changes this pair.
  EXPECT_EQ(state()["labels"], (std::vector<std::string>{"a", "b"}));
  choose(window->attributeMenus()->sortMenu(), "Name (Z to A)");
  EXPECT_EQ(centre(), named("c")) << "the user stays where they are";
  EXPECT_EQ(state()["labels"], (std::vector<std::string>{"b", "a"}));
  // The centre's subtree is in view, where the navigator frames it.
  auto* layout = viewer.graph()->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
  for (const char* label : {"a", "b", "c"}) {
    QPoint at;
    ASSERT_TRUE(viewer.widget()->worldToWidget(layout->getNodeValue(named(label)), at));
    EXPECT_TRUE(viewer.widget()->rect().contains(at)) << label;
  }
  choose(window->attributeMenus()->sortMenu(), "Input order");
  EXPECT_EQ(state()["labels"], (std::vector<std::string>{"a", "b"}));
}

// The standard output of a shell command line, in directory, without the
// last line break.
std::string shell(const QString& command, const QString& directory) {
  // The command goes through sh, so pipes and && work; the exit code of a pipeline is that of its
  // last command.
  QProcess process;
  process.setWorkingDirectory(directory);
  process.start("sh", {"-c", command});
  process.waitForFinished(60000);
  EXPECT_EQ(process.exitCode(), 0) << command.toStdString();
  return process.readAllStandardOutput().trimmed().toStdString();
}

// A folder's entry in the status bar and its tooltip, against du, find,
// numfmt and date on the same folder.
TEST(FolderWindow, TheHoveredEntryReadsAsDuFindAndDateGiveIt) {
  testApplication();
  PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
  QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  QTemporaryDir dir;
  // again.txt is a hard link to c.txt: du counts its bytes once, while find lists both names. So
  // sub has 3 files (c.txt, again.txt, d.dat) and top has 4 with big.bin.
  shell(
      "mkdir -p top/sub/deep && head -c 3000000 /dev/zero > top/big.bin && "
      "head -c 5000 /dev/urandom > top/sub/c.txt && head -c 70000 /dev/urandom > "
      "top/sub/deep/d.dat && ln top/sub/c.txt top/sub/again.txt",
      dir.path());
  Viewer viewer;
  std::string error;
  ASSERT_TRUE(viewer.open(dir.filePath("top").toStdString(), error)) << error;
  if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
  MainWindow window(viewer);
  window.resize(900, 700);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  node sub;
  forEach(viewer.graph()->getOutNodes(viewer.tree().root()), [&](node n) {
    if (viewer.tree().label(n) == "sub") sub = n;
  });
  ASSERT_TRUE(sub.isValid());
  // The highlight is requested from the navigation directly, with no mouse event, so it does not
  // depend on where the entry is drawn.
  ASSERT_TRUE(viewer.widget()->navigation().requestHighlight(sub));
  QApplication::processEvents();

  // -b gives apparent sizes in bytes, not disk blocks, and the directories' own sizes are
  // included.
  const double subBytes = std::stod(shell("du -sb top/sub | cut -f1", dir.path()));
  const double topBytes = std::stod(shell("du -sb top | cut -f1", dir.path()));
  // numfmt writes "82.2KiB"; the viewer puts a blank before the unit, as ncdu.
  std::string size = shell(QString("numfmt --to=iec-i --suffix=B --round=nearest "
                                   "--format=%.1f %1")
                               .arg(subBytes, 0, 'f', 0),
                           dir.path());
  // The first character that is neither digit nor point starts the unit, so "82.2KiB" becomes
  // "82.2 KiB".
  size.insert(size.find_first_not_of("0123456789."), " ");
  const std::string files = shell("find top/sub -type f | wc -l", dir.path());
  const std::string newest =
      shell("date -d @$(find top/sub -printf '%T@\\n' | sort -n | tail -1 | cut -d. -f1) +%F",
            dir.path());
  const long percent = std::lround(100.0 * subBytes / topBytes);
  const std::string expected = "sub — " + size + " in " + files + " files, " +
                               std::to_string(percent) + " % of its parent, modified " + newest;
  EXPECT_EQ(window.whereText().toStdString(), expected);
  // Only the tooltip's first line repeats the status bar's text.
  EXPECT_EQ(viewer.widget()->toolTip().section('\n', 0, 0).toStdString(), expected);
  // The root's own figures beside its path.
  EXPECT_EQ(window.whereText().toStdString().rfind("sub", 0), 0u);
  // An invalid node takes the highlight away, so the status bar returns to the centre's path and
  // figures.
  ASSERT_TRUE(viewer.widget()->navigation().requestHighlight(node()));
  QApplication::processEvents();
  EXPECT_EQ(window.whereText(), "top");
  // Only the start is compared: 3000000 + 5000 + 70000 bytes and the small directories come to
  // about 2.9 MiB.
  EXPECT_EQ(window.figuresLabel()->text().toStdString().rfind("2.9 MiB in 4 files", 0), 0u)
      << window.figuresLabel()->text().toStdString();
}

}  // namespace
