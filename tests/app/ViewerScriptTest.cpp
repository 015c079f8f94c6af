// The viewer end to end through scripts: the events a script sends (seen by
// the probe plugin), node positions, snapshots, state lines and script errors.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QProcess>
#include <QStandardPaths>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// The longest script line the viewer reads.
struct ScriptLimits {
  // 1 << 20 is 1048576, the number that the expected messages further down spell out, so both must
  // change together.
  static constexpr int MAX_LINE_BYTES = 1 << 20;
};

// Each test gets its own temporary folder, which serves as plugin folder, as the place for scripts
// and, through run(), as working directory. A relative name such as "snapshot shot.png" therefore
// lands where image() looks for it.
class ViewerScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
    // probe whose report lines it reads.
    ASSERT_TRUE(QFile::copy(VORNIS_PROBE_PLUGIN, dir.filePath("libProbeInteractor.so")));
  }
  // Every call rewrites test.script, so a later run in the same test replaces the earlier script.
  // The words in extra follow the fixed arguments, which lets a test add an option or a tree file.
  ViewerResult run(const QByteArray& script, QStringList extra = {},
                   const QProcessEnvironment& environment = QProcessEnvironment()) {
    const QString path = writeFile(dir.path(), "test.script", script);
    QStringList arguments = {"--plugins", dir.path(), "--headless", "--script", path};
    return runViewer(arguments + extra, dir.path(), environment);
  }
  // The probe's report lines of one kind ("move", "press", ...), split in words.
  static std::vector<QStringList> probe(const ViewerResult& result, const QString& kind) {
    std::vector<QStringList> lines;
    // The blank after kind makes it match as a whole word. In the split line word 0 is "probe",
    // word 1 the kind, words 2 and 3 are X and Y. A label with blanks spreads over several words,
    // so tests join the tail again.
    for (const QString& line : result.linesStartingWith("probe " + kind + " "))
      lines.push_back(line.split(' '));
    return lines;
  }
  QImage image(const char* name) const { return QImage(dir.filePath(name)); }

  QTemporaryDir dir;
};

TEST_F(ViewerScript, StateDescribesTheSampleAndTheActiveInteractor) {
  // The comment and the blank line must be skipped without an error or output, leaving exactly one
  // state line.
  const ViewerResult result = run("# the sample as loaded\n\nstate\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  // The count is asserted, not just expected, because states[0] on an empty vector would be
  // undefined.
  ASSERT_EQ(states.size(), 1u) << result.out;
  const nlohmann::json& state = states[0];
  EXPECT_EQ(state["nodes"], 361);
  EXPECT_EQ(state["levels"], 7);
  EXPECT_EQ(state["labels"], nlohmann::json::array());
  EXPECT_EQ(state["interactor"], "ProbeInteractor");
  ASSERT_EQ(state["camera"]["center"].size(), 3u);
  EXPECT_GT(state["camera"]["zoom"].get<double>(), 0.0);
}

TEST_F(ViewerScript, HoverMovesOntoTheLabelledNodeAndTheSnapshotShowsIt) {
  const ViewerResult result = run("hover Mammals\nsnapshot shot.png\nhover Arthropods\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<QStringList> moves = probe(result, "move");
  ASSERT_EQ(moves.size(), 2u) << result.out;
  // "probe move X Y button buttons modifiers <label>": the pick at the moved-to
  // point finds the node, and no button is held while hovering.
  EXPECT_EQ(moves[0].mid(4).join(' '), "- - - <Mammals>");
  EXPECT_EQ(moves[1].mid(4).join(' '), "- - - <Arthropods>");

  const QImage shot = image("shot.png");
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(800, 600));
  EXPECT_FALSE(shot.hasAlphaChannel()) << "opaque, as on screen";
  EXPECT_GE(distinctColours(shot), 3u);
  // At 800 by 600 the share 0.002 means more than 960 of the 480000 pixels differ from the corner.
  EXPECT_GT(drawnShare(shot), 0.002);
  // The snapshot was taken after the first hover and before the second, so only the first move
  // belongs to this image. Its coordinates are used directly as snapshot pixels.
  const int x = moves[0][2].toInt(), y = moves[0][3].toInt();
  ASSERT_TRUE(shot.rect().contains(x, y));
  EXPECT_NE(shot.pixel(x, y), shot.pixel(0, 0)) << "the node is drawn where the mouse went";
}

TEST_F(ViewerScript, PressesReleasesAndDragsCarryButtonsAndModifiers) {
  const ViewerResult result =
      run("move 10 20\n"
          "press 100 100 right ctrl shift\n"
          "move 120 110\n"
          "release 120 110 right\n"
          "press 50 60 middle alt\n"
          "release 50 60 middle alt\n"
          "press 70 80\n"
          "release 70 80\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  std::vector<std::string> seen;
  // Sections 1 to 6 keep the kind, X, Y, button, buttons and modifiers, and drop "probe" and the
  // label.
  for (const QString& line : result.linesStartingWith("probe "))
    seen.push_back(line.section(' ', 1, 6).toStdString());
  // Eight script lines give eleven events, because each of the three presses happens away from the
  // mouse and is preceded by a move to its point. That move already carries the modifiers of the
  // press but no button. The second of each pair is the buttons held after the event: R while
  // dragging, "-" once released. Modifiers last for one command, so "move 120 110" shows none, and
  // a press that names no button is a left one.
  const std::vector<std::string> expected = {
      "move 10 20 - - -",      "move 100 100 - - CS", "press 100 100 R R CS", "move 120 110 - R -",
      "release 120 110 R - -", "move 50 60 - - A",    "press 50 60 M M A",    "release 50 60 M - A",
      "move 70 80 - - -",      "press 70 80 L L -",   "release 70 80 L - -"};
  EXPECT_EQ(seen, expected);
}

TEST_F(ViewerScript, WheelZoomsTheMainCameraAndClimbIsAControlClick) {
  const ViewerResult result = run("state\nwheel 400 300 240\nstate\nhover Fish\nclimb\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 2u) << result.out;
  EXPECT_NE(states[0]["camera"]["zoom"], states[1]["camera"]["zoom"]);
  ASSERT_EQ(probe(result, "wheel").size(), 1u);
  // A wheel report has the delta as word 4, where the mouse reports have the button.
  EXPECT_EQ(probe(result, "wheel")[0].mid(2).join(' '), "400 300 240");
  const std::vector<QStringList> presses = probe(result, "press");
  const std::vector<QStringList> releases = probe(result, "release");
  ASSERT_EQ(presses.size(), 1u);
  ASSERT_EQ(releases.size(), 1u);
  // Words 4 to 6 are button, buttons and modifiers: left pressed, left held, control down. On the
  // release nothing is held any more.
  EXPECT_EQ(presses[0].mid(4, 3).join(' '), "L L C");
  EXPECT_EQ(releases[0].mid(4, 3).join(' '), "L - C");
  EXPECT_EQ(presses[0][2], probe(result, "move").back()[2]) << "at the mouse's position";
}

TEST_F(ViewerScript, SizeAndResizeSetTheSnapshotSize) {
  const ViewerResult result =
      run("snapshot first.png\nresize 320 200\nsnapshot second.png\n", {"--size", "640x480"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(image("first.png").size(), QSize(640, 480));
  EXPECT_EQ(image("second.png").size(), QSize(320, 200));
  // The tree has to be drawn again at the new size: 0.002 of 320 by 200 is 128 pixels.
  EXPECT_GT(drawnShare(image("second.png")), 0.002);
}

TEST_F(ViewerScript, LabelsWithBlanksAreMatchedWhole) {
  // "Snow leopard" comes before "Snow" among the children, so matching by prefix would send "hover
  // Snow" to the wrong node.
  const QString tree = writeFile(dir.path(), "cats.json",
                                 R"({"name": "Big cats", "children": [{"name": "Snow leopard"},
                                     {"name": "Snow"}, {"name": "Lion"}]})");
  // The two blanks after "Snow leopard" must be dropped, while the one inside the label counts.
  const ViewerResult result = run("hover Snow leopard  \nhover Snow\nhover Big cats\n", {tree});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<QStringList> moves = probe(result, "move");
  ASSERT_EQ(moves.size(), 3u) << result.out;
  // The label starts at word 7, and joining from there restores its inner blank.
  EXPECT_EQ(moves[0].mid(7).join(' '), "<Snow leopard>");
  EXPECT_EQ(moves[1].mid(7).join(' '), "<Snow>");
  EXPECT_EQ(moves[2].mid(7).join(' '), "<Big cats>");
}

TEST_F(ViewerScript, ScriptErrorsStopWithFileLineAndStatus2) {
  struct Case {
    QByteArray script;
    int line;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"state\nfrobnicate 1 2\nstate\n", 2, "unknown command \"frobnicate\""},
      {"# comment\n\nhover No Such Animal\n", 3, "no node labelled \"No Such Animal\""},
      {"click Unicorn\n", 1, "no node labelled \"Unicorn\""},
      {"press 10\n", 1, "expects X Y"},
      {"press 10 20 sideways\n", 1, "sideways"},
      {"wheel 10 20\n", 1, "wheel expects X Y DELTA"},
      {"wait soon\n", 1, "wait expects MS"},
      {"resize 0 10\n", 1, "resize expects W H"},
      {"move 1 2\nstate now\n", 2, "takes no argument"},
      {"hover\n", 1, "LABEL"},
      // No event may carry a coordinate that overflows or is not a pixel.
      {"move -4294967297 0\n", 1, "move expects X Y, whole numbers from -1000000 to 1000000"},
      {"move 1000001 0\n", 1, "whole numbers"},
      {"press 10.5 20\n", 1, "whole numbers"},
      {"wheel 1e9 0 120\n", 1, "wheel expects X Y DELTA"},
      {"move nan 3\n", 1, "whole numbers"},
      {"snapshot view.bmp\n", 1, "view.bmp: a snapshot is written as PNG (.png) or JPEG"},
      {"snapshot no/such/folder/view.png\n", 1,
       "no/such/folder/view.png: cannot write: No such file or directory"},
      {"goto Animals\n", 1, "goto needs a navigating interactor"},
  };
  for (const Case& c : cases) {
    const ViewerResult result = run(c.script);
    EXPECT_EQ(result.exitCode, 2) << c.script.toStdString();
    const std::string where =
        dir.filePath("test.script").toStdString() + ":" + std::to_string(c.line) + ": ";
    // rfind with position 0 can match only at the start, so the result is 0 just when the error
    // text begins with the script's path and line.
    EXPECT_EQ(result.err.rfind(where, 0), 0u) << c.script.toStdString() << result.err;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The lines before the failing one ran; none after it.
    EXPECT_EQ(stateLines(result).size(), c.script.startsWith("state") ? 1u : 0u);
  }
  // This calls runViewer directly because run() would first create the script file.
  const ViewerResult missing =
      runViewer({"--plugins", dir.path(), "--headless", "--script", dir.filePath("none.script")});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("none.script"), std::string::npos);
}

TEST_F(ViewerScript, ScriptsThatCannotBeReadStopWithStatus2AndTheReason) {
  QByteArray longLine(ScriptLimits::MAX_LINE_BYTES + 10, 'x');
  longLine.prepend("hover ");
  const QString tooLong = writeFile(dir.path(), "long.script", "state\n" + longLine + "\nstate\n");
  const QString unreadable = writeFile(dir.path(), "locked.script", "state\n");
  // Empty permissions take the read right from the owner too.
  QFile::setPermissions(unreadable, QFileDevice::Permissions());
  struct Case {
    QString path;
    const char* message;
  };
  // /dev/zero has neither a line break nor an end, so the viewer must stop at the limit instead of
  // reading on for the end of the line.
  std::vector<Case> cases = {
      {dir.path(), "is a folder, not a script"},
      {tooLong, "long.script:2: line longer than 1048576 bytes"},
      {"/dev/zero", "/dev/zero:1: line longer than 1048576 bytes"},
  };
  // The superuser reads a file without permissions, so that case needs another user.
  if (geteuid() != 0) cases.push_back({unreadable, "Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    const ViewerResult result =
        runViewer({"--plugins", dir.path(), "--headless", "--script", c.path});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  // Index 0 means that the output begins with a state line; if nothing had been printed, find
  // would return npos.
  EXPECT_EQ(runViewer({"--plugins", dir.path(), "--headless", "--script", tooLong}).out.find("{"),
            0u)
      << "the lines before the long one ran";
}

TEST_F(ViewerScript, AByteOrderMarkIsAcceptedAndStandardInputDrivesTheViewer) {
  // The escape \xBF ends here because "h" is no hex digit. A script starting with a letter from a
  // to f, such as "click", would need a split literal.
  const ViewerResult marked = run("\xEF\xBB\xBFhover Birds\nstate\n");
  ASSERT_EQ(marked.exitCode, 0) << marked.err;
  EXPECT_EQ(probe(marked, "move")[0].mid(7).join(' '), "<Birds>");

  // Another program writes commands one by one and reads each state line back.
  QProcess viewer;
  // QProcess is used directly because runViewer closes standard input at once and reads the output
  // only at the end.
  viewer.start(viewerPath(), {"--plugins", dir.path(), "--headless", "--script", "-"});
  ASSERT_TRUE(viewer.waitForStarted(30000));
  viewer.write("hover Fish\nstate\n");
  QByteArray seen;
  // Input is still open here, so the viewer must run each command as it arrives and pass its
  // output on without waiting for end of file. The loop also ends when the viewer exits or stays
  // silent for 30 seconds.
  while (!seen.contains("{") && viewer.waitForReadyRead(30000))
    seen += viewer.readAllStandardOutput();
  EXPECT_TRUE(seen.contains("<Fish>")) << seen.toStdString();
  EXPECT_TRUE(seen.contains("\"nodes\":361")) << seen.toStdString();
  // This is the third line although it is a separate write, as the count runs over the whole
  // stream.
  viewer.write("frobnicate\n");
  viewer.closeWriteChannel();
  ASSERT_TRUE(viewer.waitForFinished(30000));
  EXPECT_EQ(viewer.exitCode(), 2);
  EXPECT_TRUE(viewer.readAllStandardError().contains("<stdin>:3: unknown command"));
}

TEST_F(ViewerScript, SnapshotsAreWrittenInTheFormatTheirExtensionNames) {
  const ViewerResult result = run("snapshot a.png\nsnapshot b.JPG\nsnapshot c.jpeg\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The upper-case extension checks that case does not matter. The signatures differ in length,
  // four bytes for PNG and three for JPEG, hence startsWith on the four bytes read.
  const struct {
    const char* name;
    QByteArray magic;
  } files[] = {{"a.png", "\x89PNG"}, {"b.JPG", "\xFF\xD8\xFF"}, {"c.jpeg", "\xFF\xD8\xFF"}};
  for (const auto& f : files) {
    QFile file(dir.filePath(f.name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.name;
    EXPECT_TRUE(file.read(4).startsWith(f.magic)) << f.name;
    EXPECT_EQ(image(f.name).size(), QSize(800, 600)) << f.name;
  }
}

TEST_F(ViewerScript, ADeadDisplayIsAnErrorInAWindowAndReplacedHeadless) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", ":4242");
  // An inherited platform choice could keep Qt from connecting to the X display at all.
  environment.remove("QT_QPA_PLATFORM");
  const ViewerResult window = runViewer({"--plugins", dir.path()}, dir.path(), environment);
  EXPECT_EQ(window.exitCode, 1) << "no abort: " << window.err;
  EXPECT_NE(window.err.find("vornis: cannot connect to the X display \":4242\""), std::string::npos)
      << window.err;
  // The skip comes after the window half, so that half is checked on machines without Xvfb too.
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "no Xvfb";
  const ViewerResult headless = run("hover Birds\nstate\n", {}, environment);
  ASSERT_EQ(headless.exitCode, 0) << headless.err;
  EXPECT_EQ(stateLines(headless).size(), 1u);
}

TEST_F(ViewerScript, WindowModeRunsTheSameScriptOnTheViewInTheWindow) {
  const QString path = writeFile(dir.path(), "window.script",
                                 "hover Reptiles\nsnapshot window.png\nresize 500 400\n"
                                 "snapshot resized.png\nstate\n");
  // run() always adds --headless, so window mode needs its own call.
  const ViewerResult result =
      runViewer({"--plugins", dir.path(), "--size", "700x500", "--script", path}, dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(probe(result, "move").size(), 1u) << result.out;
  EXPECT_EQ(probe(result, "move")[0].mid(7).join(' '), "<Reptiles>");
  EXPECT_EQ(image("window.png").size(), QSize(700, 500));
  EXPECT_EQ(image("resized.png").size(), QSize(500, 400));
  EXPECT_GT(drawnShare(image("resized.png")), 0.002);
  EXPECT_EQ(stateLines(result).size(), 1u);
}

TEST_F(ViewerScript, HeadlessWithoutDisplayStartsItsOwnServer) {
  if (QStandardPaths::findExecutable("Xvfb").isEmpty()) GTEST_SKIP() << "no Xvfb";
  // The copy of the full environment matters: runViewer takes an empty one to mean the test's own,
  // which would bring DISPLAY back.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove("DISPLAY");
  environment.remove("QT_QPA_PLATFORM");
  const ViewerResult result = run("hover Birds\nsnapshot alone.png\nstate\n", {}, environment);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(probe(result, "move").size(), 1u);
  EXPECT_EQ(probe(result, "move")[0].mid(7).join(' '), "<Birds>");
  const QImage shot = image("alone.png");
  EXPECT_EQ(shot.size(), QSize(800, 600));
  EXPECT_GT(drawnShare(shot), 0.002);
}

}  // namespace
