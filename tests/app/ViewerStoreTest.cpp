// The viewer on a store loaded whole: a real folder of this machine read
// in memory, written as a store at its weighted layout, then walked by the
// same script in both (the folder shown with --layout weighted): the same
// centre paths, totals and children at every step, and the same pictures
// but for at most 1 % of their pixels. Bad stores are refused by file.
#include <gtest/gtest.h>
#include <vornis/Graph.h>
#include <vornis/StringProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>

#include "StoreWriter.h"
#include "TestFiles.h"
#include "ViewerTestSupport.h"

using namespace vornis;
using namespace vornis::testing;

namespace {

// Checks that the viewer gives matching answers and pictures for a tree read directly and for the
// same tree opened as a store. The fixture imports FOLDER once and writes it as a store; tests
// that need another store build one from the shared graph or alter a copy. Scripts follow the
// heaviest path found in that graph, so they suit whatever the folder holds on this machine.
// Comparisons run the viewer twice with one script, then match the state lines by index. The
// indexing test stands apart from the fixture and gets its tree from du and its store from
// vornis-index.
const char* const FOLDER = "/usr/share/doc";

// The share of pixels that differ between two pictures of one size.
double differingShare(const QImage& a, const QImage& b) {
  // A picture that failed to load or has another size counts as wholly different, so it fails the
  // callers' 1 % limit. The null check also keeps the division below from having a zero area.
  if (a.size() != b.size() || a.isNull()) return 1.0;
  std::size_t differ = 0;
  // Alpha is forced to opaque on both sides, so just the colours are compared. Each comparison
  // adds 0 or 1.
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      differ += (a.pixel(x, y) | 0xff000000u) != (b.pixel(x, y) | 0xff000000u);
  // For 800x600 there are 480000 pixels, so a limit of 0.01 lets 4800 of them differ.
  return double(differ) / (double(a.width()) * a.height());
}

// The labels from the root down the heaviest child, depth steps deep.
std::vector<std::string> heaviestPath(Graph* graph, const std::string& weight, unsigned depth) {
  // The weight must name a double property of the graph, since the result of the cast is used as
  // it stands.
  auto* labels = dynamic_cast<StringProperty*>(graph->getProperty("viewLabel"));
  auto* sizes = dynamic_cast<DoubleProperty*>(graph->getProperty(weight));
  node at = graph->getSource();
  std::vector<std::string> path{labels->getNodeValue(at)};
  // A leaf ends the walk early, so the path has at most depth + 1 labels: depth 3 gives up to 4,
  // the root's included.
  for (unsigned d = 0; d < depth && graph->outdeg(at) > 0; ++d) {
    node best;
    forEach(graph->getOutNodes(at), [&](node child) {
      // The first child is taken because best starts out invalid. After that a child must be
      // strictly heavier, so the earliest one wins a tie.
      if (!best.isValid() || sizes->getNodeValue(child) > sizes->getNodeValue(best)) best = child;
    });
    at = best;
    path.push_back(labels->getNodeValue(at));
  }
  return path;
}

// Joins the first count labels with slashes: root, a, b with count 2 gives root/a. A count beyond
// the end of the path is cut to its length.
std::string joined(const std::vector<std::string>& path, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < path.size(); ++i) text += (i ? "/" : "") + path[i];
  return text;
}

// The graph and the store are shared by the whole suite. Tests read them and write their own files
// elsewhere, so they can run in any order.
class ViewerStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ImportResult result = importTree(FOLDER);
    ASSERT_TRUE(result.ok()) << result.error;
    // The unique_ptr takes over the raw pointer from the import and frees the graph in
    // TearDownTestSuite.
    graph.reset(result.graph);
    storeDir = std::make_unique<QTemporaryDir>();
    store = storeDir->path().toStdString() + "/doc-store";
    testsupport::StoreContents contents =
        testsupport::storeOfGraph(graph.get(), "size", {"size", "diskUsage", "files", "modified"},
                                  {"kind"}, {"size", "diskUsage", "files"});
    contents.chunkSize = 4096;
    testsupport::writeStore(store, contents);
  }
  // Being static, these would otherwise last until the program exits. Resetting storeDir also
  // deletes the temporary folder with the store in it.
  static void TearDownTestSuite() {
    graph.reset();
    storeDir.reset();
  }
  static std::unique_ptr<Graph> graph;
  static std::unique_ptr<QTemporaryDir> storeDir;
  static std::string store;
};

std::unique_ptr<Graph> ViewerStoreTest::graph;
std::unique_ptr<QTemporaryDir> ViewerStoreTest::storeDir;
std::string ViewerStoreTest::store;

TEST_F(ViewerStoreTest, AScriptedWalkGivesTheSameAnswersAndPicturesAsTheTreeInMemory) {
  const std::vector<std::string> heavy = heaviestPath(graph.get(), "size", 3);
  // With three labels or more, the goto leads deeper than the click on heavy[1], so the two steps
  // end at different centres.
  ASSERT_GE(heavy.size(), 3u);
  QTemporaryDir work;
  // Six state lines come out: 0 at the start, 1 after the click, 2 after the goto, 3 after climb,
  // 4 after back and 5 after Home. The checks below use these indexes, so a state added or removed
  // here shifts them.
  const QString script = writeFile(work.path(), "walk.txt",
                                   QByteArray::fromStdString("state\n"
                                                             "snapshot top.png\n"
                                                             "click " +
                                                             heavy[1] +
                                                             "\n"
                                                             "state\n"
                                                             "snapshot one.png\n"
                                                             "goto " +
                                                             joined(heavy, heavy.size()) +
                                                             "\n"
                                                             "state\n"
                                                             "climb\n"
                                                             "state\n"
                                                             "back\n"
                                                             "state\n"
                                                             "snapshot deep.png\n"
                                                             "key Home\n"
                                                             "state\n"));
  // Each run gets a working folder of its own. The script names its pictures by relative paths, so
  // one script fills both folders without one run overwriting the other's.
  auto run = [&](const QString& input, const QString& name, QStringList extra) {
    QDir(work.path()).mkdir(name);
    QStringList arguments{"--headless", "--animation-scale", "0",   "--size",
                          "800x600",    "--script",          script};
    arguments << extra << input;
    return runViewer(arguments, work.path() + "/" + name);
  };
  // The folder has to be told to use the weighted layout, ungrouped, to be comparable. The store
  // already carries its layout and needs no such options.
  const ViewerResult memory = run(FOLDER, "memory", {"--layout", "weighted", "--group", "off"});
  const ViewerResult stored = run(QString::fromStdString(store), "store", {});
  ASSERT_EQ(memory.exitCode, 0) << memory.err;
  ASSERT_EQ(stored.exitCode, 0) << stored.err;
  const std::vector<nlohmann::json> a = stateLines(memory), b = stateLines(stored);
  // The counts are asserted first because the loop and the checks after it index both lists.
  ASSERT_EQ(a.size(), 6u) << memory.out;
  ASSERT_EQ(b.size(), a.size()) << stored.out;
  for (std::size_t step = 0; step < a.size(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    EXPECT_EQ(centrePath(b[step]), centrePath(a[step]));
    EXPECT_EQ(b[step]["centre"]["totals"], a[step]["centre"]["totals"]);
    EXPECT_EQ(b[step]["centre"]["descendants"], a[step]["centre"]["descendants"]);
    EXPECT_EQ(b[step]["centre"]["attributes"], a[step]["centre"]["attributes"]);
    EXPECT_EQ(b[step]["labels"], a[step]["labels"]);
    EXPECT_EQ(b[step]["nodes"], a[step]["nodes"]);
    EXPECT_EQ(b[step]["levels"], a[step]["levels"]);
  }
  // The walk went somewhere: down the heaviest folder, and back to the root.
  EXPECT_EQ(centrePath(b[1]), std::vector<std::string>(heavy.begin(), heavy.begin() + 2));
  EXPECT_EQ(centrePath(b[2]), heavy);
  EXPECT_EQ(centrePath(b[5]).size(), 1u);
  // More than 5 % must be drawn, or two blank pictures would pass as equal. A missing store
  // picture fails as well, since differingShare then returns 1.0.
  for (const char* picture : {"top.png", "one.png", "deep.png"}) {
    SCOPED_TRACE(picture);
    const QImage inMemory(work.path() + "/memory/" + picture);
    const QImage fromStore(work.path() + "/store/" + picture);
    ASSERT_FALSE(inMemory.isNull());
    EXPECT_GT(drawnShare(fromStore), 0.05);
    EXPECT_LE(differingShare(inMemory, fromStore), 0.01);
  }
}

// The bars are the store's, not laid out again: a store whose every bar is
// mirrored draws each node mirrored.
TEST_F(ViewerStoreTest, TheBarsAreDrawnWhereTheStorePlacedThem) {
  const std::vector<std::string> heavy = heaviestPath(graph.get(), "size", 2);
  QTemporaryDir work;
  const std::string mirrored = work.path().toStdString() + "/mirrored";
  testsupport::StoreContents contents =
      testsupport::storeOfGraph(graph.get(), "size", {"size"}, {}, {"size"});
  // Just x is turned round, so a position of 300 in a width of 1000 becomes 700. The heights stay
  // as they were, which is why y is compared for equality below.
  for (double& x : contents.x) x = contents.layoutWidth - x;
  testsupport::writeStore(mirrored, contents);
  // Asks for two nodes, the root's heaviest child and that child's heaviest child, and expects one
  // answer line for each.
  const QString script = writeFile(work.path(), "where.txt",
                                   QByteArray::fromStdString("where " + joined(heavy, 2) + "\n" +
                                                             "where " + joined(heavy, 3) + "\n"));
  const ViewerResult memory = runViewer(
      {"--headless", "--layout", "weighted", "--group", "off", "--script", script, FOLDER});
  const ViewerResult stored =
      runViewer({"--headless", "--script", script, QString::fromStdString(mirrored)});
  ASSERT_EQ(memory.exitCode, 0) << memory.err;
  ASSERT_EQ(stored.exitCode, 0) << stored.err;
  const std::vector<nlohmann::json> a = stateLines(memory), b = stateLines(stored);
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    // A node at 300 in memory must be at 700 in the mirrored store. One at 500 would map to itself
    // and prove nothing, hence the check that x is off the middle.
    const double x = a[i]["world"][0], mirroredX = b[i]["world"][0];
    EXPECT_GT(std::abs(x - 500), 1.0);  // off the middle: a mirror moves it
    EXPECT_NEAR(mirroredX, 1000 - x, 1e-3);
    EXPECT_EQ(b[i]["world"][1], a[i]["world"][1]);
  }
}

// The indexing job's own store of a du list opens as the list does in memory.
TEST(ViewerIndexedStore, TheJobsStoreOfADuListWalksAsTheListInMemory) {
  const QString job = QStringLiteral(VORNIS_BINARY_DIR "/bin/vornis-index");
  if (!QFileInfo::exists(job)) GTEST_SKIP() << "vornis-index is not part of this build";
  QTemporaryDir work;
  QProcess du;
  // Running inside FOLDER makes du print relative paths that begin with the package folders. The
  // list itself has no entry called doc, yet the centre paths expected below start with that
  // label.
  du.setWorkingDirectory(FOLDER);
  du.start("du", {"-ab", "python3", "python3-biopython", "python3-apt"});
  ASSERT_TRUE(du.waitForFinished(60000));
  const QByteArray list = du.readAllStandardOutput();
  // Guards against a nearly empty list, on which the walk would show little.
  ASSERT_GT(list.count('\n'), 20);
  const QString input = writeFile(work.path(), "doc.txt", list);
  const QString store = work.path() + "/doc-store";
  QProcess index;
  index.start(job, {"-o", store, "--workers", "1", input});
  ASSERT_TRUE(index.waitForFinished(300000));
  ASSERT_EQ(index.exitCode(), 0) << index.readAllStandardError().toStdString();

  // Four state lines: at the start, after the click, after the climb and after the goto. The last
  // is b[3], checked by name below, so that both runs agreeing on a wrong centre would still fail.
  const QString script = writeFile(work.path(), "walk.txt",
                                   "state\nclick python3\nstate\nclimb\nstate\n"
                                   "goto doc/python3-apt\nstate\nsnapshot here.png\n");
  auto run = [&](const QString& what, const QString& name, QStringList extra) {
    QDir(work.path()).mkdir(name);
    QStringList arguments{"--headless", "--animation-scale", "0", "--script", script};
    arguments << extra << what;
    return runViewer(arguments, work.path() + "/" + name);
  };
  const ViewerResult memory = run(input, "memory", {"--layout", "weighted", "--group", "off"});
  const ViewerResult stored = run(store, "store", {});
  ASSERT_EQ(memory.exitCode, 0) << memory.err;
  ASSERT_EQ(stored.exitCode, 0) << stored.err;
  const std::vector<nlohmann::json> a = stateLines(memory), b = stateLines(stored);
  ASSERT_EQ(a.size(), 4u) << memory.out;
  ASSERT_EQ(b.size(), a.size()) << stored.out;
  for (std::size_t step = 0; step < a.size(); ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    EXPECT_EQ(centrePath(b[step]), centrePath(a[step]));
    EXPECT_EQ(b[step]["centre"]["totals"], a[step]["centre"]["totals"]);
    EXPECT_EQ(b[step]["centre"]["descendants"], a[step]["centre"]["descendants"]);
    EXPECT_EQ(b[step]["labels"], a[step]["labels"]);
  }
  EXPECT_EQ(centrePath(b[3]), (std::vector<std::string>{"doc", "python3-apt"}));
  // If either picture was not written, the share is 1.0 and the check fails.
  EXPECT_LE(differingShare(QImage(work.path() + "/memory/here.png"),
                           QImage(work.path() + "/store/here.png")),
            0.01);
}

TEST_F(ViewerStoreTest, ABadStoreIsRefusedNamingTheFile) {
  QTemporaryDir work;
  const std::string bad = work.path().toStdString() + "/bad";
  // Damages a copy, because the other tests still need the suite's store whole.
  std::filesystem::copy(store, bad, std::filesystem::copy_options::recursive);
  testsupport::writeText(bad + "/levels/1/parent.0.npy", "not numpy");
  const ViewerResult result = runViewer({"--headless", QString::fromStdString(bad)});
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.exitCode, -1);  // no crash
  // The whole path is looked for, not just the file name, so the message must tell which store and
  // which level is at fault.
  EXPECT_NE(result.err.find(bad + "/levels/1/parent.0.npy"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("not a .npy file"), std::string::npos) << result.err;
}

}  // namespace
