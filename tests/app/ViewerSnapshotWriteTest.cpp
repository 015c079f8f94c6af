// Snapshots are never torn: a viewer killed while writing one, two viewers
// writing the same file, and a reader looking at any moment find a whole
// picture, the old one or a new one; what stands at the target (a link, a
// FIFO, a folder) is replaced or left alone, never followed or blocked on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <functional>
#include <random>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

const QSize OLD_SIZE(320, 200);
// Large, so that encoding and writing one snapshot takes a while.
const QSize NEW_SIZE(4000, 3000);
const QSize OTHER_SIZE(3000, 2000);

QByteArray bytesOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The size of a whole PNG: its signature, chunks up to an IEND chunk that
// ends the file, and pixels that decode. An empty size for anything else.
QSize wholePngSize(const QByteArray& bytes) {
  static const QByteArray SIGNATURE("\x89PNG\r\n\x1a\n", 8);
  static const QByteArray IEND("\0\0\0\0IEND\xae\x42\x60\x82", 12);
  if (!bytes.startsWith(SIGNATURE) || !bytes.endsWith(IEND)) return QSize();
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, "PNG");
  const QImage image = reader.read();
  return image.isNull() ? QSize() : image.size();
}

bool supportsUnnamedFiles(const QString& folder) {
  const int fd = open(folder.toLocal8Bit().constData(), O_TMPFILE | O_WRONLY, 0600);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

class SnapshotWrites : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    target = dir.filePath("shot.png");
    QImage old(OLD_SIZE, QImage::Format_RGB32);
    old.fill(Qt::red);
    ASSERT_TRUE(old.save(target, "PNG"));
  }
  // A viewer writing `count` snapshots of size to name, with a state line
  // before the first and after each.
  void startWriter(QProcess& viewer, const QSize& size, int count, const QString& name) {
    QByteArray script = "state\n";
    for (int i = 0; i < count; ++i) script += "snapshot " + name.toUtf8() + "\nstate\n";
    const QString scriptPath = writeFile(dir.path(), name + ".script", script);
    viewer.setWorkingDirectory(dir.path());
    viewer.start(viewerPath(),
                 {"--headless", "--size", QString("%1x%2").arg(size.width()).arg(size.height()),
                  "--script", scriptPath});
    ASSERT_TRUE(viewer.waitForStarted(30000));
  }
  // Waits for the viewer's nth state line (1 the first); false if it ended.
  static bool waitForStates(QProcess& viewer, int n) {
    while (QString::fromUtf8(viewer.peek(1 << 20)).count("\"nodes\"") < n)
      if (!viewer.waitForReadyRead(60000)) return false;
    return true;
  }
  QStringList leftovers() const {
    QStringList names =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList kept;
    for (const QString& name : names)
      if (!name.endsWith(".script")) kept << name;
    return kept;
  }

  QTemporaryDir dir;
  QString target;
};

// kill -9 at 50 random moments while a viewer writes large snapshots over
// an existing picture: each time the file is a whole PNG, the old picture
// or a new one, and nothing else is left in the folder.
TEST_F(SnapshotWrites, AViewerKilledWhileWritingLeavesAWholePicture) {
  // How long one snapshot takes here, so that the kills fall among the first few.
  QProcess calibration;
  startWriter(calibration, NEW_SIZE, 3, "shot.png");
  ASSERT_TRUE(waitForStates(calibration, 2)) << calibration.readAllStandardError().toStdString();
  QElapsedTimer timer;
  timer.start();
  ASSERT_TRUE(waitForStates(calibration, 4)) << calibration.readAllStandardError().toStdString();
  const qint64 perSnapshot = std::max<qint64>(timer.elapsed() / 2, 20);
  ASSERT_TRUE(calibration.waitForFinished(60000));
  ASSERT_EQ(wholePngSize(bytesOf(target)), NEW_SIZE);
  QImage old(OLD_SIZE, QImage::Format_RGB32);
  old.fill(Qt::red);

  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  std::uniform_int_distribution<qint64> moment(0, 3 * perSnapshot);
  const bool unnamed = supportsUnnamedFiles(dir.path());
  int oldSeen = 0, newSeen = 0;
  for (int kill = 0; kill < 50; ++kill) {
    ASSERT_TRUE(old.save(target, "PNG"));
    QProcess viewer;
    startWriter(viewer, NEW_SIZE, 20, "shot.png");
    ASSERT_TRUE(waitForStates(viewer, 1)) << viewer.readAllStandardError().toStdString();
    const qint64 after = moment(random);
    QThread::msleep(static_cast<unsigned long>(after));
    ::kill(static_cast<pid_t>(viewer.processId()), SIGKILL);
    ASSERT_TRUE(viewer.waitForFinished(30000));
    const QSize size = wholePngSize(bytesOf(target));
    ASSERT_TRUE(size == OLD_SIZE || size == NEW_SIZE)
        << "kill " << kill << " after " << after << " ms (seed " << seed
        << "): " << bytesOf(target).size() << " bytes, not a whole picture";
    (size == OLD_SIZE ? oldSeen : newSeen)++;
    // Where the folder takes unnamed files, an interrupted write leaves nothing.
    if (unnamed) {
      ASSERT_EQ(leftovers(), QStringList{"shot.png"}) << "kill " << kill;
    }
  }
  RecordProperty("old", oldSeen);
  RecordProperty("new", newSeen);
}

// Two viewers writing the same snapshot over and over, and a reader reading
// it meanwhile: every read is a whole picture (the old one, or one of either
// viewer's), and so is the file at the end.
TEST_F(SnapshotWrites, TwoWritersAndAReaderNeverSeeATornPicture) {
  QProcess first, second;
  startWriter(first, NEW_SIZE, 8, "shot.png");
  startWriter(second, OTHER_SIZE, 12, "shot.png");
  int reads = 0;
  while (first.state() != QProcess::NotRunning || second.state() != QProcess::NotRunning) {
    const QSize size = wholePngSize(bytesOf(target));
    ASSERT_TRUE(size == OLD_SIZE || size == NEW_SIZE || size == OTHER_SIZE)
        << "read " << reads << " found a torn picture";
    ++reads;
    first.waitForFinished(1);
    second.waitForFinished(1);
  }
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  const QSize last = wholePngSize(bytesOf(target));
  EXPECT_TRUE(last == NEW_SIZE || last == OTHER_SIZE);
  EXPECT_GT(reads, 10);
  EXPECT_EQ(leftovers(), QStringList{"shot.png"});
}

// What may stand at a snapshot's path: a link is replaced by the picture
// and what it pointed to is untouched (it may not even exist); a FIFO or a
// folder is refused with the script's error and left alone (opening a FIFO
// would block the viewer).
TEST_F(SnapshotWrites, WhatStandsAtTheTargetIsReplacedOrLeftAloneNeverFollowed) {
  const QString outside = dir.filePath("outside.txt");
  writeFile(dir.path(), "outside.txt", "precious");
  const QString missing = dir.filePath("nowhere/missing.png");
  struct Case {
    const char* name;
    std::function<void(const QString&)> make;
    const char* error;  // "" when the snapshot is written
  };
  const std::vector<Case> cases = {
      {"link.png", [&](const QString& path) { ASSERT_TRUE(QFile::link(outside, path)); }, ""},
      {"dangling.png", [&](const QString& path) { ASSERT_TRUE(QFile::link(missing, path)); }, ""},
      {"fifo.png",
       [](const QString& path) { ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0); },
       "fifo.png: a FIFO, not a regular file; left alone"},
      {"folder.png", [](const QString& path) { ASSERT_TRUE(QDir().mkdir(path)); },
       "folder.png: a folder, not a regular file; left alone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    c.make(path);
    const QString script = writeFile(dir.path(), "one.script", "snapshot " + QByteArray(c.name));
    const ViewerResult result =
        runViewer({"--headless", "--script", script}, dir.path(), QProcessEnvironment(), 60000);
    QFileInfo after(path);
    if (*c.error) {
      EXPECT_EQ(result.exitCode, 2) << result.err;
      EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
      EXPECT_TRUE(after.exists() && !after.isFile()) << "left alone";
    } else {
      EXPECT_EQ(result.exitCode, 0) << result.err;
      EXPECT_FALSE(after.isSymLink());
      EXPECT_EQ(wholePngSize(bytesOf(path)), QSize(800, 600));
    }
  }
  EXPECT_EQ(bytesOf(outside), "precious");
  EXPECT_FALSE(QFileInfo::exists(missing));
}

}  // namespace
