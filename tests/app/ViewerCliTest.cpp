// The viewer's command line: options, plugin listing, timings, bad input files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cctype>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// Runs the viewer as a separate process and judges it by its exit status, standard output and
// standard error. Most tests go through `runViewer`; those that need a pipe into the viewer,
// another user or the demo script drive a `QProcess` themselves. Status 2 is expected for bad
// arguments, inputs and interactor names, and status 1 for a missing display. The tests share no
// mutable state: files go into a temporary folder of each test, and environments are changed on
// copies. Tests that need the navigator module look for it at this path and skip when it is
// absent.
const QString BREVANT_MODULE = QStringLiteral(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so");

TEST(ViewerCli, HelpDescribesOptionsAndScriptCommands) {
  const ViewerResult result = runViewer({"--help"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  for (const char* word : {"--plugins", "--interactor", "--list-plugins", "--headless", "--size",
                           "--script", "--stats", "hover LABEL", "snapshot FILE.png"})
    EXPECT_NE(result.out.find(word), std::string::npos) << word;
}

TEST(ViewerCli, BadArgumentsExitWithStatus2) {
  // Each inner list is one whole command line. The sizes lack a height, have a zero width or carry
  // a third number; `--plugins` comes without its value; two input files are given where one is
  // allowed; and the last case names `-` both as the script and as the tree.
  const std::vector<QStringList> cases = {
      {"--size", "800"},           {"--size", "0x600"},   {"--size", "80x60x3"},
      {"--no-such-option"},        {"--plugins"},         {"first.json", "second.json"},
      {"--animation-scale", "-1"}, {"--script", "-", "-"}};
  for (const QStringList& arguments : cases) {
    const ViewerResult result = runViewer(arguments);
    EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
    // The prefix shows that the viewer itself reported the error; a process that merely died with
    // the same status would not pass.
    EXPECT_NE(result.err.find("vornis: "), std::string::npos) << result.err;
  }
}

TEST(ViewerCli, ListPluginsNamesGroupAndRelease) {
  if (!QFileInfo::exists(BREVANT_MODULE)) GTEST_SKIP() << "the navigator plugin is not built";
  const ViewerResult result = runViewer({"--list-plugins"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The fields are separated by tabs, and the newline belongs to the match, so a release such as
  // 1.0.1 would not pass for 1.0.
  EXPECT_NE(result.out.find("BrevantInteractor\tNavigation\t1.0\n"), std::string::npos)
      << result.out;
  // A warning printed while plugins are listed fails the test, even when the listing itself is
  // right.
  EXPECT_EQ(result.err, "");
}

TEST(ViewerCli, ListPluginsWorksWithoutDisplay) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  // This variable could select a Qt platform that needs no display, which would hide a listing
  // that depends on one.
  environment.remove("QT_QPA_PLATFORM");
  // With no plugins to find, the test rests on the exit status alone.
  QTemporaryDir empty;
  const ViewerResult result =
      runViewer({"--plugins", empty.path(), "--list-plugins"}, QString(), environment);
  EXPECT_EQ(result.exitCode, 0) << result.err;
}

TEST(ViewerCli, StatsPrintLoadLayoutFirstFrameAndSessionLatencies) {
  QTemporaryDir dir;
  // Two hovers and a wheel turn: inputs that each paint a frame.
  const QString script = writeFile(dir.path(), "s.script", "move 400 300\nwheel 400 300 120\n");
  // The plugin folder is the temporary one, which holds just the script, so the session runs
  // without the navigator. That is why `activate` need only be at least zero here, while the
  // re-centring test wants it above zero.
  const ViewerResult result =
      runViewer({"--plugins", dir.path(), "--headless", "--stats", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QStringList lines = result.linesStartingWith("{");
  ASSERT_EQ(lines.size(), 1) << result.out;
  const nlohmann::json stats = nlohmann::json::parse(lines[0].toStdString());
  std::vector<std::string> keys;  // in the order printed
  // The line is parsed a second time because `nlohmann::json` sorts its keys, whereas
  // `ordered_json` keeps them as printed. A new or moved key in the statistics therefore has to be
  // entered in this list at the same place.
  const nlohmann::ordered_json printed = nlohmann::ordered_json::parse(lines[0].toStdString());
  for (const auto& entry : printed.items()) keys.push_back(entry.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"load", "bind", "layout", "activate", "firstFrame",
                                            "frames", "inputs", "recentres"}))
      << stats;
  for (const char* key : {"load", "bind", "layout", "activate", "firstFrame"}) {
    ASSERT_TRUE(stats.contains(key) && stats[key].is_number()) << key;
    EXPECT_GE(stats[key].get<double>(), 0.0) << key;
    EXPECT_LT(stats[key].get<double>(), 60000.0) << key;
  }
  EXPECT_EQ(stats["recentres"]["count"], 0) << "pan and zoom re-centres nothing";
  const nlohmann::json& frames = stats["frames"];
  ASSERT_TRUE(frames.is_object()) << stats;
  // A lower bound, so the test does not fix how many frames the two script commands paint.
  EXPECT_GE(frames["count"].get<int>(), 1) << stats;
  EXPECT_GT(frames["median"].get<double>(), 0.0);
  EXPECT_GE(frames["p95"].get<double>(), frames["median"].get<double>());
  const nlohmann::json& inputs = stats["inputs"];
  ASSERT_TRUE(inputs.is_object()) << stats;
  EXPECT_GE(inputs["count"].get<int>(), 1) << stats;
  EXPECT_GT(inputs["median"].get<double>(), 0.0);
  EXPECT_GE(inputs["max"].get<double>(), inputs["median"].get<double>());
  EXPECT_LT(inputs["max"].get<double>(), 60000.0);
}

// Every re-centring is counted once, from its press, key or command to the
// first frame of its flight: a click, a climb and a goto, and a hover that
// re-centres nothing.
TEST(ViewerCli, StatsCountEveryRecentringFromItsStart) {
  if (!QFileInfo::exists(BREVANT_MODULE)) GTEST_SKIP() << "the navigator plugin is not built";
  QTemporaryDir dir;
  // No tree file is passed, so these labels must exist in the tree the viewer shows by default.
  // Click, climb and goto make the expected count of 3, and the hover adds nothing.
  const QString script =
      writeFile(dir.path(), "s.script",
                "click Chordates\nclimb\ngoto Animals/Chordates/Birds\nhover Raptors\n");
  const ViewerResult result =
      runViewer({"--headless", "--stats", "--animation-scale", "0", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QStringList lines = result.linesStartingWith("{");
  ASSERT_EQ(lines.size(), 1) << result.out;
  const nlohmann::json stats = nlohmann::json::parse(lines[0].toStdString());
  const nlohmann::json& recentres = stats["recentres"];
  EXPECT_EQ(recentres["count"], 3) << stats;
  EXPECT_GT(recentres["median"].get<double>(), 0.0) << stats;
  EXPECT_GE(recentres["max"].get<double>(), recentres["median"].get<double>()) << stats;
  EXPECT_LT(recentres["max"].get<double>(), 60000.0) << stats;
  EXPECT_GT(stats["activate"].get<double>(), 0.0) << "the navigator was activated";
}

TEST(ViewerCli, BadInputFilesGiveTheImportersMessageAndStatus2) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray text;
  };
  // Each text breaks at a different point: JSON cut short, a number in place of a list, a parent 9
  // that no entry has, two rows without a parent, and two rows that are each other's parent. The
  // junk text is given its length, 7, because it begins with a zero byte: built from the bare
  // literal it would end there and only repeat the empty case.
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
    EXPECT_EQ(result.out, "") << c.name;
  }
  // This file is never written, so the failure comes from opening it and not from parsing.
  const ViewerResult missing =
      runViewer({"--plugins", dir.path(), "--headless", dir.filePath("absent.json")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("absent.json"), std::string::npos) << missing.err;
}

TEST(ViewerCli, DemoTakesRelativePathsPassesOptionsAndKeepsEachInputsPictures) {
  QTemporaryDir out;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VORNIS_VIEWER", viewerPath());
  environment.insert("VORNIS_DEMO_OUT", out.path());
  environment.insert("DISPLAY", ":4242");  // set but dead: the demo runs headless
  // The lambda returns a value, so it can use only `EXPECT_` checks: the `ASSERT_` macros return
  // without one and would not compile here.
  auto demo = [&](const QStringList& arguments) {
    QProcess process;
    // Both `animals.json` and `../scripts/demo` are resolved from the examples folder, which makes
    // the input a truly relative path.
    process.setWorkingDirectory(VORNIS_EXAMPLES);
    process.setProcessEnvironment(environment);
    process.start("bash", QStringList{"../scripts/demo"} + arguments);
    EXPECT_TRUE(process.waitForFinished(300000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
  };
  const QString relative = demo({"animals.json", "--size", "640x480"});
  EXPECT_TRUE(relative.contains("animals.json/view.png")) << relative.toStdString();
  const QString tour = demo({"--size", "500x400"});
  EXPECT_TRUE(tour.contains("sample/13-zoom-out.png")) << "options do not skip the tour";
  // Looked up after the second run into the same output folder, so the tour must not have removed
  // the earlier picture. The two sizes show that `--size` reached the viewer in both runs.
  EXPECT_EQ(QImage(out.filePath("animals.json/view.png")).size(), QSize(640, 480));
  EXPECT_EQ(QImage(out.filePath("sample/01-root.png")).size(), QSize(500, 400));
  // An exact count: adding a step to the tour or dropping one means changing this number and
  // perhaps the name of the last picture above.
  EXPECT_EQ(QDir(out.filePath("sample")).entryList({"*.png"}).size(), 13);
}

TEST(ViewerCli, VersionAndEveryDocumentedExitStatus) {
  const ViewerResult version = runViewer({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // `rfind` with position 0 can match only at the very start, so this is a test for a prefix.
  EXPECT_EQ(version.out.rfind("vornis ", 0), 0u) << version.out;
  QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
  noDisplay.remove("DISPLAY");
  noDisplay.remove("WAYLAND_DISPLAY");
  noDisplay.remove("QT_QPA_PLATFORM");
  // Without `--headless` the viewer needs a window, and all three variables that could give it a
  // platform are gone.
  const ViewerResult window = runViewer({}, QString(), noDisplay);
  EXPECT_EQ(window.exitCode, 1);
  EXPECT_NE(window.err.find("no display"), std::string::npos) << window.err;
}

TEST(ViewerCli, UnreadableFolderEntriesAreReported) {
  // A folder without permissions: the superuser reads past them, so as root
  // the viewer runs as the user nobody (setpriv), with a display of its own.
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkpath("tree/open/inner") && QDir(dir.path()).mkpath("tree/locked"));
  // Written before the folder is locked, since an ordinary user could not create it afterwards.
  writeFile(dir.filePath("tree/locked"), "hidden.txt", "x");
  // `QTemporaryDir` creates its folder for the owner alone; others need read and execute rights
  // here, or the user nobody could not reach the tree at all.
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
  ASSERT_TRUE(QFile::setPermissions(dir.filePath("tree/locked"), QFileDevice::Permissions()));
  QString program = viewerPath();
  QStringList arguments = {"--plugins", dir.filePath("tree/open"), "--headless",
                           dir.filePath("tree")};
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (geteuid() == 0) {
    if (QStandardPaths::findExecutable("setpriv").isEmpty() ||
        QStandardPaths::findExecutable("Xvfb").isEmpty())
      GTEST_SKIP() << "running as root without setpriv or Xvfb: permissions cannot stop a read";
    // `setpriv` takes its own options first, then the program and that program's arguments. The
    // list has to be built before `program` is overwritten below, because it carries the viewer's
    // path.
    arguments =
        QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", program} + arguments;
    program = "setpriv";
    environment.remove("DISPLAY");  // the root user's X authority is not nobody's
  }
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  ASSERT_TRUE(process.waitForFinished(120000));
  const std::string err = process.readAllStandardError().toStdString();
  // Gives the rights back so that the temporary folder can be emptied and removed. It stands
  // before the check of the exit status, which would leave the test early on failure.
  QFile::setPermissions(dir.filePath("tree/locked"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_EQ(process.exitCode(), 0) << err;
  // One entry is counted, the locked folder itself: the file inside cannot be seen, so it does not
  // add to the number.
  EXPECT_NE(
      err.find(dir.filePath("tree").toStdString() + ": 1 entry could not be read and was left out"),
      std::string::npos)
      << err;
  // The first unreadable paths follow, each with the system's reason.
  EXPECT_NE(
      err.find("vornis:   " + dir.filePath("tree/locked").toStdString() + ": Permission denied"),
      std::string::npos)
      << err;
}

TEST(ViewerCli, ProgressIsReportedPhaseByPhaseAndATreeComesFromStandardInput) {
  // A CSV of about 3 MB: the importer reports each MiB it has parsed.
  QTemporaryDir dir;
  QByteArray csv = "id,parent,name\n0,,root\n";
  // The parent is `i / 8`, so nodes 1 to 7 hang from the root and node 17 from node 2. A parent's
  // number is always smaller than its child's, so each row refers to an earlier one.
  for (int i = 1; i < 150000; ++i)
    csv += QByteArray::number(i) + "," + QByteArray::number(i / 8) + ",node number " +
           QByteArray::number(i) + "\n";
  const QString big = writeFile(dir.path(), "big.csv", csv);
  const ViewerResult result = runViewer({"--plugins", dir.path(), "--headless", "--progress", big});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The search resumes where the last line was found, which checks the order as well as the
  // presence. The third pattern needs a percentage followed by another parsing line, hence at
  // least two reports.
  size_t at = 0;
  for (const char* line : {"vornis: reading\n", "vornis: parsing\n", "%\nvornis: parsing ",
                           "vornis: laying out\n", "vornis: first frame\n", "vornis: done\n"}) {
    const size_t found = result.err.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << result.err;
    at = found;
  }
  // Some share in between, "vornis: parsing N%" with N from 1 to 99.
  bool share = false;
  for (size_t p = 0; (p = result.err.find("\nvornis: parsing ", p)) != std::string::npos; ++p) {
    // 17 is the length of the text searched for, so `rest` starts at the number. "7%" and "42%"
    // count as a share; "0%" fails on its first digit and "100%" because its third character is
    // not the percent sign.
    const std::string rest = result.err.substr(p + 17, 4);
    share |=
        rest.size() >= 3 && rest[0] >= '1' && rest[0] <= '9' &&
        (rest[1] == '%' || (std::isdigit(static_cast<unsigned char>(rest[1])) && rest[2] == '%'));
  }
  EXPECT_TRUE(share) << result.err;
  EXPECT_EQ(runViewer({"--plugins", dir.path(), "--headless", big}).err.find("parsing"),
            std::string::npos)
      << "quiet off a terminal without --progress";

  QProcess viewer;
  const QString script = writeFile(dir.path(), "s.script", "state\n");
  viewer.start(viewerPath(), {"--plugins", dir.path(), "--headless", "--script", script, "-"});
  ASSERT_TRUE(viewer.waitForStarted(30000));
  viewer.write(R"({"name": "piped", "children": [{"name": "a"}, {"name": "b"}]})");
  // Closing the channel marks the end of the input; without it a viewer reading to the end would
  // wait for more until the timeout.
  viewer.closeWriteChannel();
  ASSERT_TRUE(viewer.waitForFinished(30000));
  EXPECT_EQ(viewer.exitCode(), 0) << viewer.readAllStandardError().toStdString();
  // Three nodes are the root `piped` and its children `a` and `b`, so the whole text arrived
  // through the pipe.
  EXPECT_TRUE(viewer.readAllStandardOutput().contains("\"nodes\":3"));
}

TEST(ViewerCli, UnknownInteractorIsAnError) {
  QTemporaryDir empty;
  // The plugin folder is empty, so the name cannot be found whatever plugins have been built.
  const ViewerResult result =
      runViewer({"--plugins", empty.path(), "--headless", "--interactor", "NoSuchInteractor"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("NoSuchInteractor"), std::string::npos) << result.err;
}

}  // namespace
