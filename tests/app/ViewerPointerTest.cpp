// The viewer in a window under the display's real pointer: xdotool moves
// it onto a folder's entry found in a screenshot (ImageMagick's import) by
// its colour, and the status bar, read by OCR, gives the entry's figures.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegExp>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <vector>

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

// The centres of the blocks of one colour (4-connected, at least 400
// pixels: nodes, not the legend's swatches or text), top to bottom.
std::vector<QPoint> blocksOf(const QImage& image, QRgb colour) {
  const int w = image.width(), h = image.height();
  std::vector<char> seen(std::size_t(w) * h, 0);
  std::vector<std::pair<int, QPoint>> found;
  auto matches = [&](int x, int y) {
    return (image.pixel(x, y) & 0xffffffu) == (colour & 0xffffffu);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[std::size_t(y) * w + x] || !matches(x, y)) continue;
      long sumX = 0, sumY = 0, count = 0;
      std::vector<QPoint> pending{QPoint(x, y)};
      seen[std::size_t(y) * w + x] = 1;
      while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        sumX += p.x(), sumY += p.y(), ++count;
        for (const QPoint& d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint q = p + d;
          if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h) continue;
          if (seen[std::size_t(q.y()) * w + q.x()] || !matches(q.x(), q.y())) continue;
          seen[std::size_t(q.y()) * w + q.x()] = 1;
          pending.push_back(q);
        }
      }
      if (count >= 400)
        found.emplace_back(int(sumY / count), QPoint(int(sumX / count), int(sumY / count)));
    }
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<QPoint> centres;
  for (const auto& f : found) centres.push_back(f.second);
  return centres;
}

// Lets the viewer serve events for another second (its script reads one
// line at a time, and serves nothing while it waits for the next).
void keepServing(QProcess& viewer) {
  viewer.write("wait 1000\n");
  viewer.waitForBytesWritten(30000);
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
  keepServing(viewer);
  // Searched again until found: windows of other tests come and go
  // meanwhile, and a search that meets one as it goes fails.
  QString window;
  for (int tries = 0; tries < 120 && window.isEmpty(); ++tries) {
    keepServing(viewer);
    window =
        QString::fromUtf8(output("xdotool", {"search", "--onlyvisible", "--name", "top — Vornis"})
                              .split('\n')
                              .value(0));
    if (window.isEmpty()) QThread::msleep(500);
  }
  ASSERT_FALSE(window.isEmpty()) << "no viewer window";
  // The folder colour (the categorical palette's second, after "file"): the
  // root at the top, then sub, the only folder among its children. The
  // first frames may take a while (a sanitizer build): up to a minute.
  std::vector<QPoint> folders;
  for (int tries = 0; tries < 120 && folders.size() < 2; ++tries) {
    keepServing(viewer);
    QThread::msleep(500);
    folders = blocksOf(screenshot(window), qRgb(242, 142, 43));
  }
  ASSERT_EQ(folders.size(), 2u) << "the root and sub drawn in the folder colour";
  const QPoint sub = folders[1];
  const QImage before = screenshot(window);
  output("xdotool",
         {"mousemove", "--window", window, QString::number(sub.x()), QString::number(sub.y())});
  // Until the status bar changes.
  const QRect bar(0, before.height() - 28, before.width() * 2 / 3, 28);
  QImage hovered = before;
  for (int tries = 0; tries < 120 && hovered.copy(bar) == before.copy(bar); ++tries) {
    keepServing(viewer);
    QThread::msleep(500);
    hovered = screenshot(window);
  }
  viewer.write("state\n");
  viewer.closeWriteChannel();
  ASSERT_TRUE(viewer.waitForFinished(60000));
  const std::vector<nlohmann::json> states =
      stateLines(ViewerResult{0, viewer.readAllStandardOutput().toStdString(), ""});
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0]["hovered"], "sub") << "the real pointer's move reached the navigator";

  // The status bar, the window's bottom line, read as a person reads it.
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
