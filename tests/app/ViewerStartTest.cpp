// Where a session starts and how it follows the disk, through the real
// viewer: --goto by labels and by a folder's own path, --at-root, and
// --watch reading a folder again by itself within two seconds of a change.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include "ViewerSession.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// Builds a small folder tree on disk for each test and points the viewer at it, by finished runs
// in one test and by a live session in the other. The goto test starts a new viewer per case, has
// its script print one state line and compares the centre's path with the labels expected. The
// watch test keeps one Session open, changes files under it and polls with short waits until a
// state line or standard error shows the change. Both take their plugin options from arguments().
class ViewerStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here returns before the tree is made, and the test body is then not run.
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
    folder = dir.filePath("tree");
    for (const char* entry : {"a/a1.txt", "a/deep/d1", "b/b1"}) touch(folder + "/" + entry);
  }
  // Makes the parent folders too, so SetUp can list files alone. The assertion returns from touch,
  // not from its caller.
  static void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // The extra arguments go last because they end with the input to open.
  QStringList arguments(const QStringList& extra) const {
    return QStringList{"--plugins",
                       VORNIS_PLUGIN_BUILD_DIR,
                       "--interactor",
                       "BrevantInteractor",
                       "--headless",
                       "--animation-scale",
                       "0"} +
           extra;
  }
  QTemporaryDir dir;
  QString folder;
};

TEST_F(ViewerStart, GotoOpensAtANodeNamedByLabelsOrByAFoldersPath) {
  const QString script = writeFile(dir.path(), "state.script", "state\n");
  const QString flare = VORNIS_APP_FIXTURES "/flare.json";
  const struct {
    QString input, path;
    Path expected;
  } cases[] = {
      {flare, "flare/vis/data", {"flare", "vis", "data"}},
      {folder, "tree/a/deep", {"tree", "a", "deep"}},
      {folder, folder + "/b", {"tree", "b"}},  // the folder's own path
      {folder, folder, {"tree"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const ViewerResult result =
        runViewer(arguments({"--goto", c.path, "--script", script, c.input}), dir.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> states = stateLines(result);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(centrePath(states[0]), c.expected);
  }
  // A path that is not there is an error, saying which part is missing.
  const ViewerResult missing =
      runViewer(arguments({"--goto", "flare/nowhere", "--script", script, flare}), dir.path());
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("--goto flare/nowhere: \"flare\" has no child \"nowhere\""),
            std::string::npos)
      << missing.err;
  const ViewerResult outside =
      runViewer(arguments({"--goto", "/etc", "--script", script, folder}), dir.path());
  EXPECT_EQ(outside.exitCode, 2);
  EXPECT_NE(outside.err.find("/etc is not inside"), std::string::npos) << outside.err;
}

TEST_F(ViewerStart, WatchReadsAChangedFolderAgainWithinTwoSeconds) {
  Session session(arguments({"--watch", "--script", "-", folder}));
  const nlohmann::json before = session.state("goto tree/a\n");
  ASSERT_EQ(centrePath(before), (Path{"tree", "a"}));
  ASSERT_EQ(before["labels"], nlohmann::json({"a1.txt", "deep"}));
  // Started before the first change, so the time measured includes making the changes.
  QElapsedTimer clock;
  clock.start();
  touch(folder + "/a/a2.txt");
  touch(folder + "/a/a3.txt");
  ASSERT_TRUE(QFile::remove(folder + "/a/a1.txt"));
  nlohmann::json after;
  // Two labels, plus two files added, less one removed, make the 3 waited for. The 5 second limit
  // lies beyond the 2 allowed, so a late update is still seen and reported with its time.
  do {
    after = session.state("wait 50\n");
    ASSERT_FALSE(after.is_null()) << session.errors().toStdString();
  } while (after["labels"].size() != 3 && clock.elapsed() < 5000);
  const qint64 took = clock.elapsed();
  EXPECT_EQ(after["labels"], nlohmann::json({"a2.txt", "a3.txt", "deep"}));
  EXPECT_LE(took, 2000) << "read again after " << took << " ms";
  EXPECT_EQ(centrePath(after), (Path{"tree", "a"})) << "the centre is kept";
  // What changed goes to standard error.
  QString told = session.errors();
  EXPECT_TRUE(told.contains("2 added, 1 removed")) << told.toStdString();
  // A change in one of the centre's own subfolders is watched too.
  clock.restart();
  touch(folder + "/a/deep/d2");
  // The state request also gives the process time to deliver its standard error. Each errors()
  // call takes what has arrived and empties it, so the pieces are gathered in told.
  while (!told.contains("1 added, 0 removed") && clock.elapsed() < 5000) {
    ASSERT_FALSE(session.state("wait 50\n").is_null());
    told += session.errors();
  }
  EXPECT_LE(clock.elapsed(), 2000) << told.toStdString();
  EXPECT_EQ(centrePath(session.state()), (Path{"tree", "a"}));
}

}  // namespace
