// Plugin loading in the viewer: every library that cannot serve as a plugin is
// reported by file name and reason, and the viewer starts with the others.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// The path is fixed at build time, but the library itself may not have been built, so the tests
// that use it check that the file exists first.
const QString brevantModule = QStringLiteral(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so");

// A file that cannot be opened gives an empty array, which the caller cannot tell from an empty
// file.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reason given on err for the library named file (reported with its
// path, "vornis: plugin DIR/FILE: REASON"), or "" when it is not reported.
std::string reportOf(const ViewerResult& result, const std::string& file) {
  const std::string prefix = "vornis: plugin ";
  for (const QString& text : QString::fromStdString(result.err).split('\n')) {
    const std::string line = text.toStdString();
    // rfind with position 0 matches at the start of the line or not at all, so a line that
    // mentions the prefix further on is skipped.
    if (line.rfind(prefix, 0) != 0) continue;
    // The slash before the name and the colon after it pin the whole file name, so a longer name
    // that ends in the same letters does not match.
    const size_t at = line.find("/" + file + ": ");
    // Skips the slash, the name, the colon and the space. For "/libText.so: bad" the name has 10
    // characters, so the reason starts 13 characters after the slash.
    if (at != std::string::npos) return line.substr(at + file.size() + 3);
  }
  return "";
}

class ViewerPlugins : public ::testing::Test {
 protected:
  // The script is written into the plugin directory itself, which lets a test check that files
  // other than libraries are passed over. A failed assertion here keeps the test body from
  // running.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(VORNIS_PROBE_PLUGIN, dir.filePath("libProbeInteractor.so")));
    script = writeFile(dir.path(), "state.script", "state\n");
  }
  // A directory holding the good probe plugin and each kind of bad library.
  void addBadLibraries() {
    writeFile(dir.path(), "libEmpty.so", "");
    // The first 3000 bytes keep the genuine start of a library but not the rest, a different
    // failure from the empty file and the text file.
    writeFile(dir.path(), "libTruncated.so", readAll(VORNIS_PROBE_PLUGIN).left(3000));
    writeFile(dir.path(), "libText.so", "this is not a shared library\n");
    ASSERT_TRUE(QFile::copy(VORNIS_NOT_A_PLUGIN, dir.filePath("libNotAPlugin.so")));
    ASSERT_TRUE(QFile::copy(VORNIS_UNRESOLVED_PLUGIN, dir.filePath("libUnresolved.so")));
  }
  // Expects exactly one state line, as the script asks for the state once. With none or several it
  // returns a text that equals no interactor name, so the caller's comparison fails.
  std::string interactorOf(const ViewerResult& result) {
    const std::vector<nlohmann::json> states = stateLines(result);
    return states.size() == 1 ? states[0]["interactor"].get<std::string>() : "<no state>";
  }

  // Each test gets a new fixture and so a new directory, removed with it. Bad libraries added by
  // one test are not seen by the next.
  QTemporaryDir dir;
  QString script;
};

TEST_F(ViewerPlugins, EachBadLibraryIsReportedByNameAndReason) {
  addBadLibraries();
  const ViewerResult result = runViewer({"--plugins", dir.path(), "--list-plugins"});
  // Libraries that fail to load must not turn into a failing exit status.
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("ProbeInteractor\tTest\t2.1\n"), std::string::npos) << result.out;
  for (const char* file :
       {"libEmpty.so", "libTruncated.so", "libText.so", "libNotAPlugin.so", "libUnresolved.so"})
    EXPECT_GT(reportOf(result, file).size(), 3u) << file << " in:\n" << result.err;
  // For an unresolved symbol the reason has to name the symbol, since the file name alone does not
  // tell what is lacking.
  EXPECT_NE(reportOf(result, "libUnresolved.so").find("vornisTestMissingFunction"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(reportOf(result, "libProbeInteractor.so"), "");
  EXPECT_EQ(result.err.find("state.script"), std::string::npos) << "only libraries are loaded";
}

TEST_F(ViewerPlugins, ViewerStartsWithTheGoodPluginDespiteBadOnes) {
  addBadLibraries();
  const ViewerResult result =
      runViewer({"--plugins", dir.path(), "--headless", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(interactorOf(result), "ProbeInteractor");
  EXPECT_NE(reportOf(result, "libNotAPlugin.so"), "");
}

TEST_F(ViewerPlugins, MissingDirectoryIsReportedAndThePanZoomNavigatorServes) {
  // Several levels of this path are absent, not just the last one.
  const QString missing = dir.filePath("no/such/folder");
  const ViewerResult result = runViewer({"--plugins", missing, "--headless", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find(missing.toStdString()), std::string::npos) << result.err;
  EXPECT_EQ(interactorOf(result), "MousePanNZoomNavigator");
}

TEST_F(ViewerPlugins, HighestPriorityCompatibleInteractorIsActivatedUnlessOneIsNamed) {
  // The navigator plugin is optional in a build. The checks that need just the probe run either
  // way, and the rest depends on this flag.
  const bool withNavigator = QFileInfo::exists(brevantModule);
  if (withNavigator) {
    ASSERT_TRUE(QFile::copy(brevantModule, dir.filePath("libBrevantInteractor.so")));
  }
  // The probe's priority 5 beats the navigator's 0.
  EXPECT_EQ(interactorOf(runViewer({"--plugins", dir.path(), "--headless", "--script", script})),
            "ProbeInteractor");
  // Both names must win when asked for, including the one that is not picked by default while the
  // probe is present.
  const std::vector<std::string> named = {"MousePanNZoomNavigator", "ProbeInteractor"};
  for (const std::string& name : named) {
    const ViewerResult result = runViewer({"--plugins", dir.path(), "--headless", "--interactor",
                                           QString::fromStdString(name), "--script", script});
    EXPECT_EQ(interactorOf(result), name) << result.err;
  }
  // The skip returns from the test, so it stands after the checks that do not need the navigator
  // plugin.
  if (!withNavigator) GTEST_SKIP() << "the navigator plugin is not built";
  const ViewerResult brevant = runViewer({"--plugins", dir.path(), "--headless", "--interactor",
                                          "BrevantInteractor", "--script", script});
  EXPECT_EQ(interactorOf(brevant), "BrevantInteractor") << brevant.err;
}

// Runs without --plugins, so the interactor must come from where the viewer looks by default. It
// does not use the fixture, whose probe plugin would play no part here.
TEST(ViewerDefaultPlugins, BuildTreeNavigatorIsActivatedOnTheSample) {
  if (!QFileInfo::exists(brevantModule)) GTEST_SKIP() << "the navigator plugin is not built";
  QTemporaryDir dir;
  const QString script = writeFile(dir.path(), "state.script", "state\n");
  const ViewerResult result = runViewer({"--headless", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  // Must be fatal, because the next line reads the first element.
  ASSERT_EQ(states.size(), 1u) << result.out;
  EXPECT_EQ(states[0]["interactor"], "BrevantInteractor");
}

}  // namespace
