// The viewer in a window under the display's real pointer: xdotool moves
// it onto a folder's entry found in a screenshot (ImageMagick's import) by
// its colour, and the status bar, read by OCR, gives the entry's figures.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegExp>
#include <QStandardPaths>
#include <QThread>

#include "PictureReading.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// The output of a program, "" when it fails.
QByteArray output(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return QByteArray();
  return process.readAllStandardOutput();
}

QImage screenshot(const QString& window) {
  return QImage::fromData(output("import", {"-window", window, "png:-"}), "PNG");
}

// The centre of the largest block of colour below row fromY, or (-1, -1).
QPoint blockOf(const QImage& image, QRgb colour, int fromY) {
  long sumX = 0, sumY = 0, count = 0;
  for (int y = fromY; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xffffffu) == (colour & 0xffffffu)) sumX += x, sumY += y, ++count;
  if (count < 100) return QPoint(-1, -1);
  return QPoint(int(sumX / count), int(sumY / count));
}

TEST(ViewerPointer, TheRealPointerOnAFolderShowsItsFiguresInTheStatusBar) {
  for (const char* tool : {"xdotool", "import", "tesseract"})
    ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty())
        << tool << " is missing (scripts/deps installs it)";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // top/ big.bin (1 MiB), notes.txt, sub/ c.txt d.dat: the only other folder, sub.
  QProcess make;
  make.setWorkingDirectory(dir.path());
  make.start("sh", {"-c",
                    "mkdir -p top/sub && head -c 1048576 /dev/zero > top/big.bin && "
                    "head -c 300 /dev/zero > top/notes.txt && head -c 5000 /dev/zero > "
                    "top/sub/c.txt && head -c 70000 /dev/zero > top/sub/d.dat"});
  ASSERT_TRUE(make.waitForFinished(30000));

  // A window session driven from standard input: each "wait" lets it serve
  // the real pointer's events meanwhile.
  QProcess viewer;
  viewer.setWorkingDirectory(dir.path());
  viewer.start(viewerPath(), {"--animation-scale", "0", "--size", "800x600", "--color-by", "kind",
                              "--script", "-", dir.filePath("top")});
  ASSERT_TRUE(viewer.waitForStarted(30000));
  viewer.write("wait 8000\nstate\n");
  // Written now: without an event loop here, QProcess would hold the lines back.
  ASSERT_TRUE(viewer.waitForBytesWritten(30000));
  const QString window = QString::fromUtf8(
      output("xdotool", {"search", "--sync", "--onlyvisible", "--name", "top — Vornis"})
          .split('\n')
          .value(0));
  ASSERT_FALSE(window.isEmpty()) << "no viewer window";
  QThread::msleep(1500);  // the first frame
  const QImage shot = screenshot(window);
  ASSERT_FALSE(shot.isNull());
  // The folder colour (the categorical palette's second, after "file") below
  // the root, which is a folder too: sub, among the root's children.
  const QPoint root = blockOf(shot, qRgb(242, 142, 43), 0);
  ASSERT_GE(root.y(), 0) << "no folder drawn";
  const QPoint sub = blockOf(shot, qRgb(242, 142, 43), root.y() + 40);
  ASSERT_GE(sub.y(), 0) << "no child folder drawn";
  output("xdotool",
         {"mousemove", "--window", window, QString::number(sub.x()), QString::number(sub.y())});
  QThread::msleep(1500);
  const QImage hovered = screenshot(window);
  if (qEnvironmentVariableIsSet("VORNIS_TEST_KEEP")) {
    shot.save("/tmp/pointer-before.png");
    hovered.save("/tmp/pointer-after.png");
  }
  viewer.closeWriteChannel();
  ASSERT_TRUE(viewer.waitForFinished(60000));
  const std::vector<nlohmann::json> states =
      stateLines(ViewerResult{0, viewer.readAllStandardOutput().toStdString(), ""});
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["hovered"], "sub") << "the real pointer's move reached the navigator";

  // The status bar, the window's bottom line, read as a person reads it.
  const QRect bar(0, hovered.height() - 28, hovered.width() * 2 / 3, 28);
  const std::string text = readText(hovered, bar, dir.path());
  EXPECT_NE(text.find("sub"), std::string::npos) << text;
  // numfmt writes "77.2KiB"; the viewer puts a blank before the unit, as ncdu.
  const QString bytes =
      QString::fromUtf8(output("du", {"-sb", dir.filePath("top/sub")})).section('\t', 0, 0);
  QString size = QString::fromUtf8(output("numfmt", {"--to=iec-i", "--suffix=B", "--round=nearest",
                                                     "--format=%.1f", bytes}))
                     .trimmed();
  size.insert(size.indexOf(QRegExp("[A-Z]")), ' ');
  EXPECT_NE(text.find((size + " in 2 files").toStdString()), std::string::npos) << text;
  EXPECT_NE(text.find("of its parent"), std::string::npos) << text;
}

}  // namespace
