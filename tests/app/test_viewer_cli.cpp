// The viewer's command line: options, plugin listing, timings, bad input files.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// Runs the viewer as a separate process for each check and judges it by exit status, standard
// output and standard error. Status 0 stands for success and 2 for bad arguments, unreadable input
// or an unknown interactor, in which case the message has to name the culprit or carry the
// program's prefix. Several tests pass a fresh temporary directory as the plugin directory, so the
// outcome does not depend on which plugins were built.
const QString brevantModule = QStringLiteral(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so");

TEST(ViewerCli, HelpDescribesOptionsAndScriptCommands) {
  const ViewerResult result = runViewer({"--help"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  for (const char* word : {"--plugins", "--interactor", "--list-plugins", "--headless", "--size",
                           "--script", "--stats", "hover LABEL", "snapshot FILE.png"})
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST(ViewerCli, BadArgumentsExitWithStatus2) {
  // In order: a size without a height, a zero width, a third number, an unknown option, an option
  // without its value, a second input file and a negative scale.
  const std::vector<QStringList> cases = {
      {"--size", "800"},          {"--size", "0x600"}, {"--size", "80x60x3"},
      {"--no-such-option"},       {"--plugins"},       {"first.json", "second.json"},
      {"--animation-scale", "-1"}};
  for (const QStringList& arguments : cases) {
    const ViewerResult result = runViewer(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
    EXPECT_NE(result.err.find("vornis: "), std::string::npos) << result.err;
  }
}

TEST(ViewerCli, ListPluginsNamesGroupAndRelease) {
  if (!QFileInfo::exists(brevantModule)) GTEST_SKIP() << "the navigator plugin is not built";
  const ViewerResult result = runViewer({"--list-plugins"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Name, group and release are parted by tabs and closed by a newline, so a script can split the
  // line; changing the format breaks this.
  EXPECT_NE(result.out.find("BrevantInteractor\tNavigation\t1.0\n"), std::string::npos)
      << result.out;
  // Even a warning about some plugin fails the test.
  EXPECT_EQ(result.err, "");
}

TEST(ViewerCli, ListPluginsWorksWithoutDisplay) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Both variables go: DISPLAY so that no X server can be reached, and QT_QPA_PLATFORM so that the
  // caller's choice of a Qt platform cannot make up for it.
  environment.remove("DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  QTemporaryDir empty;
  const ViewerResult result =
      runViewer({"--plugins", empty.path(), "--list-plugins"}, QString(), environment);
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST(ViewerCli, StatsPrintLoadLayoutFirstFrameAndSessionLatencies) {
  QTemporaryDir dir;
  // Two hovers and a wheel turn: inputs that each paint a frame.
  const QString script = writeFile(dir.path(), "s.script", "move 400 300\nwheel 400 300 120\n");
  const ViewerResult result =
      runViewer({"--plugins", dir.path(), "--headless", "--stats", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The figures come as one line of JSON, picked out by its opening brace so that other output
  // does not matter.
  const QStringList lines = result.linesStartingWith("{");
  ASSERT_EQ(lines.size(), 1) << result.out;
  const nlohmann::json stats = nlohmann::json::parse(lines[0].toStdString());
  // Three plain numbers plus the objects frames and inputs; a new figure has to be added here as
  // well.
  ASSERT_EQ(stats.size(), 5u) << stats;
  for (const char* key : {"load", "layout", "firstFrame"}) {
    ASSERT_TRUE(stats.contains(key) && stats[key].is_number()) << key;
    EXPECT_GE(stats[key].get<double>(), 0.0) << key;
    // Real times differ between machines, so only a wide range is checked.
    EXPECT_LT(stats[key].get<double>(), 60000.0) << key;
  }
  const nlohmann::json& frames = stats["frames"];
  ASSERT_TRUE(frames.is_object()) << stats;
  EXPECT_GE(frames["count"].get<int>(), 1) << stats;
  EXPECT_GT(frames["median"].get<double>(), 0.0);
  // This order holds for any set of samples, even a single one, where both figures are equal.
  EXPECT_GE(frames["p95"].get<double>(), frames["median"].get<double>());
  const nlohmann::json& inputs = stats["inputs"];
  ASSERT_TRUE(inputs.is_object()) << stats;
  EXPECT_GE(inputs["count"].get<int>(), 1) << stats;
  EXPECT_GT(inputs["median"].get<double>(), 0.0);
  EXPECT_GE(inputs["max"].get<double>(), inputs["median"].get<double>());
  EXPECT_LT(inputs["max"].get<double>(), 60000.0);
}

TEST(ViewerCli, BadInputFilesGiveTheImportersMessageAndStatus2) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    // A byte array with its own length, since a file's content may hold zero bytes.
    QByteArray text;
  };
  // Each file fails for its own reason: in unknownparent.json no entry has id 9, in tworoots.csv
  // two rows have an empty parent, and in cycle.tsv 1 and 2 are each other's parent, which leaves
  // no root. The length 7 for junk.nwk is needed because its first byte is zero, where a plain C
  // string would end.
  const std::vector<Case> cases = {
      {"truncated.json", R"({"name": "root", "children": [{"name": )"},
      {"wrongtype.json", R"({"name": "root", "children": 7})"},
      {"unknownparent.json", R"([{"id": 1, "name": "a"}, {"id": 2, "parent": 9}])"},
      {"tworoots.csv", "id,parent,name\n1,,a\n2,,b\n"},
      {"cycle.tsv", "id\tparent\n1\t2\n2\t1\n"},
      {"empty.json", ""},
      {"junk.nwk", QByteArray("\x00\xff\x13(,;\x7f", 7)},
  };
  for (const Case& c : cases) {
    const QString path = writeFile(dir.path(), c.name, c.text);
    const ViewerResult result = runViewer({"--plugins", dir.path(), "--headless", path});
    EXPECT_EQ(result.exitCode, 2) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(c.name), std::string::npos) << c.name << ": " << result.err;
    // Errors belong on standard error only, so a reader of the output never takes a message for a
    // result.
    EXPECT_EQ(result.out, "") << c.name;
  }
  // filePath only builds the name and creates nothing, so this is the case of a file that does not
  // exist.
  const ViewerResult missing =
      runViewer({"--plugins", dir.path(), "--headless", dir.filePath("absent.json")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("absent.json"), std::string::npos) << missing.err;
}

// With an empty plugin directory no plugin from there can supply the name, and the viewer has to
// stop with an error that repeats it instead of falling back to another interactor.
TEST(ViewerCli, UnknownInteractorIsAnError) {
  QTemporaryDir empty;
  const ViewerResult result =
      runViewer({"--plugins", empty.path(), "--headless", "--interactor", "NoSuchInteractor"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("NoSuchInteractor"), std::string::npos) << result.err;
}

}  // namespace
