// The viewer in process: the tree index and the node search on their own,
// and the window driven by real Qt events (mouse moves and presses on the
// view, Ctrl+F, typing, Enter, choosing a completion).
#include <gtest/gtest.h>
#include <vornis/CoravelView.h>
#include <vornis/GlGraphComposite.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/QtGlSceneZoomAndPanAnimator.h>
#include <vornis/StringProperty.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCursor>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include "LoadProgress.h"
#include "MainWindow.h"
#include "NodeSearch.h"
#include "PluginDirectory.h"
#include "ScriptRunner.h"
#include "SessionStats.h"
#include "TestApplication.h"
#include "TreeIndex.h"
#include "Viewer.h"
#include "ViewerOptions.h"

using namespace vornis;

namespace {

using vornis::testsupport::testApplication;

const std::string FLARE = VORNIS_APP_FIXTURES "/flare.json";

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

// The label "a" sits on nodes 1, 4 and 5, so a lookup can only succeed by following the whole path
// and not by finding a label somewhere in the tree.
TEST(TreeIndex, ParentsCountsPathsAndLookupsByLabel) {
  //        0 root
  //      1 a     2 b
  //    3 c 4 a     5 a
  //    6 d
  const auto g = tree({-1, 0, 0, 1, 1, 2, 3}, {"root", "a", "b", "c", "a", "a", "d"});
  const TreeIndex index(g.get());
  EXPECT_EQ(index.root(), node(0));
  EXPECT_EQ(index.parent(node(6)), node(3));
  EXPECT_FALSE(index.parent(node(0)).isValid());
  // A node does not count itself: node 1 has 3, 4 and 6 below it, which makes 3, and a leaf has 0.
  const unsigned descendants[] = {6, 3, 1, 1, 0, 0, 0};
  for (unsigned i = 0; i < 7; ++i) EXPECT_EQ(index.descendants(node(i)), descendants[i]) << i;
  EXPECT_EQ(index.children(node(1)), 2u);
  EXPECT_EQ(index.pathLabels(node(6)), (std::vector<std::string>{"root", "a", "c", "d"}));
  // The paths 0-1-3-6 and 0-1-4 part after node 1.
  EXPECT_EQ(index.commonAncestor(node(6), node(4)), node(1));
  EXPECT_EQ(index.commonAncestor(node(6), node(5)), node(0));
  // A node counts as its own ancestor here, so a pair on one path gives the upper node.
  EXPECT_EQ(index.commonAncestor(node(3), node(6)), node(3));
  std::string error;
  EXPECT_EQ(index.find({"root", "a", "a"}, error), node(4));
  EXPECT_EQ(index.find({"root", "b", "a"}, error), node(5));
  EXPECT_FALSE(index.find({"root", "b", "c"}, error).isValid());
  EXPECT_EQ(error, "\"b\" has no child \"c\"");
  // A path has to begin with the root's own label, even though a child "a" exists.
  EXPECT_FALSE(index.find({"a"}, error).isValid());
  // An id outside the graph is a valid question: it is not contained and has no descendants.
  EXPECT_FALSE(index.contains(node(99)));
  EXPECT_EQ(index.descendants(node(99)), 0u);
}

// A diamond (3 has two parents) and a cycle the root does not reach: the
// index follows the breadth-first discovery from the root.
TEST(TreeIndex, AGraphThatIsNotATreeIsIndexedFromItsRoot) {
  std::unique_ptr<Graph> g(newGraph());
  std::vector<node> n;
  g->addNodes(6, &n);
  g->addEdges({{n[0], n[2]}, {n[0], n[1]}, {n[1], n[3]}, {n[2], n[3]}, {n[4], n[5]}, {n[5], n[4]}});
  auto* labels = g->getProperty<StringProperty>(names::VIEW_LABEL);
  for (unsigned i = 0; i < 4; ++i) labels->setNodeValue(n[i], std::string(1, "rabc"[i]));
  const TreeIndex index(g.get());
  EXPECT_EQ(index.root(), n[0]);
  EXPECT_EQ(index.parent(n[3]), n[2]);  // 2 is the first child of the root
  EXPECT_EQ(index.descendants(n[0]), 3u);
  EXPECT_EQ(index.descendants(n[1]), 0u);  // 3 is counted under 2 only
  EXPECT_EQ(index.path(n[3]), (std::vector<node>{n[0], n[2], n[3]}));
  EXPECT_EQ(index.commonAncestor(n[3], n[1]), n[0]);
  for (node unreached : {n[4], n[5]}) {
    EXPECT_FALSE(index.contains(unreached));
    EXPECT_FALSE(index.parent(unreached).isValid());
    EXPECT_TRUE(index.path(unreached).empty());
    EXPECT_FALSE(index.commonAncestor(unreached, n[0]).isValid());
  }
  std::string error;
  EXPECT_EQ(index.find({"r", "b", "c"}, error), n[3]);
  EXPECT_FALSE(index.find({"r", "a", "c"}, error).isValid());
  EXPECT_EQ(error, "\"a\" has no child \"c\"");
}

// A chain this long would need one nested call per level in a recursive walk, enough to threaten
// the stack.
TEST(TreeIndex, ADeepPathIsIndexedWithoutRecursion) {
  const int length = 300000;
  std::vector<int> parents(length);
  // Gives -1, 0, 1, 2 and so on: node 0 is the root and every other node hangs under the one
  // before it.
  for (int i = 0; i < length; ++i) parents[static_cast<size_t>(i)] = i - 1;
  const auto g = tree(parents, {});
  const TreeIndex index(g.get());
  EXPECT_EQ(index.descendants(node(0)), unsigned(length - 1));
  // The path holds both ends, hence 300000 nodes, one more than the root's descendants.
  EXPECT_EQ(index.path(node(length - 1)).size(), size_t(length));
}

TEST(NodeSearch, SubstringsWithoutCaseCountEveryMatchingNodeOnce) {
  // A node's id is its position in this list. "Big Data" stands right before "Date" on purpose:
  // text joined without a separator would hold "adate", which one of the queries looks for.
  const NodeSearch search(std::vector<std::string>{"DataSet", "dataset data", "Big Data", "Date",
                                                   "", "ÉCOLE data", "école"});
  struct Case {
    const char* query;
    unsigned count;
    std::vector<unsigned> first;  // with a limit of 2
  };
  const std::vector<Case> cases = {
      {"data", 4, {0, 1}},  // "dataset data" counts once
      {"DATASET", 2, {0, 1}},
      {"t d", 1, {1}},       // across a blank, inside one label
      {"ecole", 0, {}},      // folding keeps accents
      {"école", 2, {5, 6}},  // Unicode case folding
      {"adate", 0, {}},      // never across two labels
      {"", 0, {}},
      {"zzz", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // The limit cuts only the list of nodes and not the count: "data" is in labels 0, 1, 2 and 5,
    // so count is 4 while first holds 0 and 1.
    const NodeSearch::Result result = search.find(c.query, 2);
    EXPECT_EQ(result.count, c.count);
    std::vector<unsigned> ids;
    for (node n : result.first) ids.push_back(n.id);
    EXPECT_EQ(ids, c.first);
  }
}

// The labels of the flare fixture that contain text, without case.
unsigned flareMatches(const QString& text) {
  QFile file(QString::fromStdString(FLARE));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  unsigned count = 0;
  std::vector<QJsonObject> pending{QJsonDocument::fromJson(file.readAll()).object()};
  while (!pending.empty()) {
    const QJsonObject n = pending.back();
    pending.pop_back();
    count += n["name"].toString().contains(text, Qt::CaseInsensitive);
    for (const QJsonValue& child : n["children"].toArray()) pending.push_back(child.toObject());
  }
  return count;
}

// The first words of the first column of README.md's table whose header is
// header ("| option | meaning |"), in order.
std::vector<std::string> readmeTable(const std::string& header) {
  QFile file(VORNIS_SOURCE_DIR "/README.md");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  std::vector<std::string> names;
  bool inside = false;
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
    // The whole trimmed line has to equal the header, so rewording a table's heading in the README
    // means changing the caller too.
    if (line.trimmed() == QString::fromStdString(header)) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    // The first line that does not start with a bar ends the table, so later tables are not read.
    if (!line.startsWith('|')) break;
    // The line starts with a bar, so field 0 is the empty text before it and the first column is
    // field 1.
    const QString cell = line.section('|', 1, 1).trimmed();
    if (cell.startsWith("---")) continue;
    // Drops the opening backquote, then cuts at the first blank or backquote: `hover LABEL` gives
    // hover.
    names.push_back(cell.mid(1).section(QRegExp("[ `]"), 0, 0).toStdString());
  }
  EXPECT_FALSE(names.empty()) << "no table " << header;
  return names;
}

// The vectors are compared whole, so a new, renamed or moved option or command fails here until
// the README's table follows.
TEST(ViewerDocumentation, TheReadmeTablesNameEveryOptionAndCommandInOrder) {
  std::vector<std::string> options, commands;
  for (const ViewerOptions::Option& option : ViewerOptions::table()) options.push_back(option.name);
  for (const ScriptRunner::Command& command : ScriptRunner::commands())
    commands.push_back(command.name);
  EXPECT_EQ(readmeTable("| option | meaning |"), options);
  EXPECT_EQ(readmeTable("| command | effect |"), commands);
  // And --help prints both tables.
  const std::string usage = ViewerOptions::usage();
  // The two blanks before the name ask for an indented entry; a mention after a single blank in
  // running text does not count.
  for (const std::string& name : options) EXPECT_NE(usage.find("  " + name), std::string::npos);
  for (const std::string& name : commands) EXPECT_NE(usage.find("  " + name), std::string::npos);
}

class ViewerWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testApplication();
    PluginDirectory::load(VORNIS_PLUGIN_BUILD_DIR, std::cerr);
    QtGlSceneZoomAndPanAnimator::setDurationScale(0);
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(viewer.open(FLARE, error)) << error;
    if (!viewer.activate("BrevantInteractor", error)) GTEST_SKIP() << error;
    window = std::make_unique<MainWindow>(viewer);
    window->resize(900, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    viewer.widget()->draw();
    QApplication::processEvents();
  }
  void TearDown() override { window.reset(); }

  node centre() const { return viewer.widget()->navigation().centre(); }
  std::vector<std::string> centrePath() const { return viewer.tree().pathLabels(centre()); }
  node childOfCentre(const std::string& label) const {
    node found;
    forEach(viewer.graph()->getOutNodes(centre()), [&](node n) {
      if (viewer.tree().label(n) == label) found = n;
    });
    return found;
  }
  // A real mouse event at the node's pixel, as the widget's picking sees it.
  void mouse(QEvent::Type type, node n, Qt::MouseButton button = Qt::NoButton) {
    auto* layout = viewer.graph()->getProperty<LayoutProperty>(names::VIEW_LAYOUT);
    QPoint at;
    ASSERT_TRUE(viewer.widget()->worldToWidget(layout->getNodeValue(n), at));
    QMouseEvent event(type, QPointF(at), viewer.widget()->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewer.widget(), &event);
    QApplication::processEvents();
  }

  // The window is built on the viewer and has to go first. TearDown sees to that, and so does the
  // order of these two members, which are destroyed in reverse.
  Viewer viewer;
  std::unique_ptr<MainWindow> window;
};

TEST_F(ViewerWindow, TitleAndStatusSayWhereTheUserIsAtEachStep) {
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("flare.json — Vornis"));
  EXPECT_EQ(window->whereText(), "flare");
  EXPECT_TRUE(window->infoLabel()->text().contains("98 nodes"))
      << window->infoLabel()->text().toStdString();

  const node vis = childOfCentre("vis");
  ASSERT_TRUE(vis.isValid());
  mouse(QEvent::MouseMove, vis);
  // vis: axis, controls, data, events, operator, Visualization, and 37 nodes below them.
  const QString hovering = window->whereText();
  EXPECT_EQ(hovering, QString("vis — %1 children, %2 descendants")
                          .arg(viewer.tree().children(vis))
                          .arg(viewer.tree().descendants(vis)));
  EXPECT_EQ(viewer.tree().descendants(vis), 37u);
  // The tooltip starts with the same line; the lines after it list attributes (none here).
  EXPECT_EQ(viewer.widget()->toolTip(), hovering);

  mouse(QEvent::MouseButtonPress, vis, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, vis, Qt::LeftButton);
  EXPECT_EQ(centrePath(), (std::vector<std::string>{"flare", "vis"}));
  const node data = childOfCentre("data");
  mouse(QEvent::MouseMove, data);
  mouse(QEvent::MouseButtonPress, data, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, data, Qt::LeftButton);
  mouse(QEvent::MouseMove, childOfCentre("render"));
  mouse(QEvent::MouseMove, centre());  // onto the centre: nothing hovered
  EXPECT_EQ(window->whereText(), QString::fromUtf8("flare › vis › data"));
  EXPECT_EQ(window->whereLabel()->text(), window->whereText()) << "short paths are not elided";

  // A narrow window keeps the root and the centre and elides the middle.
  window->resize(260, 700);
  QApplication::processEvents();
  const QString shown = window->whereLabel()->text();
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("fl")) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith("ta")) << shown.toStdString();
}

TEST_F(ViewerWindow, ACancelledLoadKeepsTheTreeThatWasShown) {
  // Comparing the pointer shows that the same graph object stayed in place and was not loaded
  // again.
  const Graph* before = viewer.graph();
  std::ostringstream lines;
  LoadProgress progress(lines);
  // Cancelled before the load starts, so the outcome does not depend on timing.
  progress.cancel();  // as the dialog's Cancel does
  std::string error;
  EXPECT_FALSE(viewer.open(VORNIS_EXAMPLES "/animals.json", error, &progress));
  EXPECT_NE(error.find("cancelled"), std::string::npos) << error;
  EXPECT_EQ(viewer.graph(), before);
  EXPECT_EQ(viewer.fileName(), "flare.json");
  EXPECT_EQ(viewer.tree().label(viewer.tree().root()), "flare");
  EXPECT_EQ(viewer.interactorName(), "BrevantInteractor");
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("flare.json — Vornis"));
}

TEST_F(ViewerWindow, FindShowsTheMatchesAndWalksToTheChosenOne) {
  QLineEdit* field = window->searchField();
  EXPECT_FALSE(field->isVisible()) << "hidden until asked for";
  window->activateWindow();
  // A widget gains keyboard focus only in an active window, so without this wait the focus check
  // below could fail.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_TRUE(field->isVisible());
  EXPECT_TRUE(field->hasFocus());

  QTest::keyClicks(field, "DATA");
  // The typed capitals and the lower-case count agree because both sides ignore case.
  EXPECT_EQ(window->searchCount()->text(), QString("%1 matches").arg(flareMatches("data")));
  QAbstractItemModel* listed = window->searchCompleter()->completionModel();
  ASSERT_GE(listed->rowCount(), 2);
  // The first row matters beyond its text: it is the match that Enter walks to next.
  EXPECT_EQ(listed->index(0, 0).data().toString(), QString::fromUtf8("data  —  flare › data"));

  // Enter walks to the first match, flare/data.
  QTest::keyClick(field, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(centrePath(), (std::vector<std::string>{"flare", "data"}));

  // Choosing vis/data in the list walks there from flare/data: up to flare, then down.
  QTest::keyClicks(field, "");
  field->clear();
  QTest::keyClicks(field, "data");
  QAbstractItemView* popup = window->searchCompleter()->popup();
  int row = -1;
  // Finds the row by its path, since "data" alone also fits flare/data; row stays -1 if the list
  // lacks it.
  for (int i = 0; i < listed->rowCount(); ++i)
    if (listed->index(i, 0).data().toString().endsWith(QString::fromUtf8("vis › data"))) row = i;
  ASSERT_GE(row, 0);
  // Return in the popup takes the current row, so that row is set first.
  popup->setCurrentIndex(listed->index(row, 0));
  QTest::keyClick(popup, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_EQ(centrePath(), (std::vector<std::string>{"flare", "vis", "data"}));

  // Escape puts the field away.
  field->setFocus();
  QTest::keyClick(field, Qt::Key_Escape);
  QApplication::processEvents();  // the tool bar lays itself out again
  EXPECT_FALSE(field->isVisible());
  EXPECT_TRUE(viewer.widget()->hasFocus());
}

// A random recursive tree of count nodes (the parent of i uniform below i,
// fixed seed) as the CSV a person would open: id, parent and name.
void writeCsvTree(const std::string& path, unsigned count) {
  std::ofstream out(path);
  std::mt19937_64 random(42);
  std::string chunk = "id,parent,name\n0,,root\n";
  for (unsigned i = 1; i < count; ++i) {
    const std::string id = std::to_string(i);
    chunk += id + ',' + std::to_string(random() % i) + ",node " + id + '\n';
    if (chunk.size() > (1u << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
}

// The real pointer or keyboard through the X server, as a person's.
void xdotool(const std::string& arguments) {
  const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Cancel pressed with the pointer, and Escape typed, while a 3,000,000-node
// file loads: in each phase from the parse on the load stops, says in which
// phase, and the tree shown before stays as it was. The bound only tells an
// honoured press from one the load ignores until its end (seconds more);
// how soon it stops is bench_cancel's figure, which a busy machine running
// other tests cannot turn into a failure here.
constexpr double HONOURED_MS = 5000;

TEST_F(ViewerWindow, CancelAndEscapeStopALoadInEveryPhaseAndKeepTheShownTree) {
  if (QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_SKIP() << "xdotool is missing (scripts/deps)";
  QTemporaryDir dir;
  const std::string big = dir.filePath("big.csv").toStdString();
  writeCsvTree(big, 3000000);
  // Its steps end before their first look at the dialog: a press as one
  // begins must stop the load there all the same.
  const std::string small = dir.filePath("small.csv").toStdString();
  writeCsvTree(small, 1000);
  struct Case {
    const char* phase;  // the dialog's label when the key or the press comes
    int intoPhaseMs;    // how long after the phase began (0: as it begins)
    bool escape;
    const char* said;  // in the message
    const std::string& file;
  };
  // The layout and the binding of the large tree are pressed once while
  // their steps run on the other thread, once as they begin.
  const Case cases[] = {{"parsing", 0, false, "import cancelled", big},
                        {"laying out", 100, false, "while laying out", big},
                        {"laying out", 0, true, "while laying out", big},
                        {"binding", 50, false, "while binding", big},
                        {"first frame", 0, true, "while drawing the first frame", big},
                        {"laying out", 0, false, "while laying out", small},
                        {"binding", 0, true, "while binding", small}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.phase) + (c.escape ? ", Escape" : ", Cancel") +
                             (c.intoPhaseMs > 0 ? ", while its step runs" : "") +
                             (&c.file == &small ? ", 1,000 nodes" : "");
    const Graph* before = viewer.graph();
    const node centreBefore = centre();
    LoadProgress progress(window.get());
    bool sent = false;
    QElapsedTimer inPhase, sincePress;
    QTimer watch;
    watch.setInterval(0);  // at every turn of the event loop
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* dialog = window->findChild<QProgressDialog*>();
      if (sent || !dialog || dialog->labelText() != c.phase) return;
      if (!inPhase.isValid()) inPhase.start();
      if (inPhase.elapsed() < c.intoPhaseMs) return;
      // It shows itself after half a second of work; earlier phases than
      // that are shown at once here, as a person would see them on a slower
      // machine.
      if (!dialog->isVisible()) {
        dialog->show();
        QApplication::processEvents();
      }
      sent = true;
      if (c.escape) {
        // The focus goes to the dialog's window in the same call, so that
        // other windows on the display cannot take it in between.
        dialog->activateWindow();
        xdotool("windowfocus " + std::to_string(dialog->winId()) + " key Escape");
      } else {
        const QPushButton* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        const QPoint at = cancel->mapToGlobal(cancel->rect().center());
        const QPoint was = QCursor::pos();
        // Without --sync, which waits for a motion when the pointer is there already;
        // the server takes the moves and the click in order. The pointer goes
        // back where it was: other tests on the display may rely on it.
        xdotool("mousemove " + std::to_string(at.x()) + " " + std::to_string(at.y()) +
                " click 1 mousemove " + std::to_string(was.x()) + " " + std::to_string(was.y()));
      }
      // xdotool has handed the press to the X server: from here on it waits
      // for the viewer alone.
      sincePress.start();
      // The X server's event on its way to the dialog.
      for (QElapsedTimer waited; !waited.isValid() || waited.elapsed() < 150;) {
        if (!waited.isValid()) waited.start();
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (dialog->wasCanceled()) break;
      }
    });
    watch.start();
    std::string error;
    const bool opened = viewer.open(c.file, error, &progress);
    const double honouredMs = sincePress.isValid() ? sincePress.nsecsElapsed() / 1e6 : -1;
    watch.stop();
    progress.finish();
    ASSERT_TRUE(sent) << name << ": the phase never showed";
    EXPECT_FALSE(opened) << name;
    EXPECT_NE(error.find(c.said), std::string::npos) << name << ": " << error;
    EXPECT_LT(honouredMs, HONOURED_MS) << name;
    RecordProperty(name + " (ms)", std::to_string(honouredMs));
    EXPECT_EQ(viewer.graph(), before) << name;
    EXPECT_EQ(viewer.view().graphComposite()->getGraph(), before) << name;
    EXPECT_EQ(viewer.fileName(), "flare.json") << name;
    EXPECT_EQ(viewer.interactorName(), "BrevantInteractor") << name;
    EXPECT_TRUE(viewer.tree().contains(centre())) << name;
    if (std::string(c.phase) != "first frame") {
      EXPECT_EQ(centre(), centreBefore) << name << ": the navigation did not move";
    }
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("flare.json — Vornis")) << name;
  }
  // And a load that goes through still does, after the abandoned ones.
  LoadProgress progress(window.get());
  std::string error;
  ASSERT_TRUE(viewer.open(VORNIS_EXAMPLES "/animals.json", error, &progress)) << error;
  progress.finish();
  EXPECT_EQ(viewer.fileName(), "animals.json");
}

// Input while a modal dialog is open, and the input that waited when it
// opened, are left out of --stats; each re-centring is timed once, from
// its press or request to the first frame of its flight.
TEST_F(ViewerWindow, StatsLeaveOutInputAroundAModalDialogAndTimeEveryRecentring) {
  SessionStats stats(viewer.widget());
  std::string error;
  // Activated again after the stats exist: the stats see requests first.
  ASSERT_TRUE(viewer.activate("BrevantInteractor", error)) << error;
  stats.start();
  // A move over empty space paints nothing: it waits for its frame.
  QMouseEvent away(QEvent::MouseMove, QPointF(3, 3), viewer.widget()->mapToGlobal(QPoint(3, 3)),
                   Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewer.widget(), &away);
  QDialog dialog(window.get());
  dialog.setModal(true);
  QTimer::singleShot(300, &dialog, &QDialog::accept);
  dialog.exec();
  viewer.widget()->draw();
  EXPECT_EQ(stats.inputs()["count"], 0) << stats.inputs().dump();

  const node vis = childOfCentre("vis");
  ASSERT_TRUE(vis.isValid());
  mouse(QEvent::MouseMove, vis);
  mouse(QEvent::MouseButtonPress, vis, Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, vis, Qt::LeftButton);
  EXPECT_TRUE(viewer.widget()->navigation().requestCentre(viewer.tree().root()));
  QApplication::processEvents();
  const auto recentres = stats.recentres();
  EXPECT_EQ(recentres["count"], 2) << recentres.dump();
  EXPECT_LT(recentres["max"].get<double>(), 300.0) << recentres.dump();
  // The hover, and the release when a frame followed it; not the press,
  // whose frame was its flight's, nor the move the dialog interrupted.
  const auto inputs = stats.inputs();
  EXPECT_GE(inputs["count"].get<int>(), 1) << inputs.dump();
  EXPECT_LE(inputs["count"].get<int>(), 2) << inputs.dump();
  EXPECT_LT(inputs["max"].get<double>(), 300.0) << inputs.dump();
}

}  // namespace
