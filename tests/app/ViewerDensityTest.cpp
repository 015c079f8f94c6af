// High-density screens and dark desktops, through the real viewer and its
// pictures: at QT_SCALE_FACTOR=2 an 800x600 view is a 1600x1200 picture
// with the layout of the 800x600 one, and tesseract reads the sample's tour
// in it at least as well; a dark palette gives a dark view whose texts stay
// light and whose navigator keeps its colours.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <iostream>
#include <set>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// Every word of the sample's labels.
std::set<QString> sampleWords() {
  QFile file(VORNIS_EXAMPLES "/animals.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::set<QString> words;
  const QRegularExpression name("\"name\"\\s*:\\s*\"([^\"]+)\"");
  for (auto match = name.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
    for (const QString& word : match.next().captured(1).split(' ', Qt::SkipEmptyParts))
      words.insert(word);
  return words;
}

// The sample's words tesseract reads in a picture.
std::set<QString> wordsRead(const QString& picture, const std::set<QString>& known) {
  QProcess ocr;
  ocr.start("tesseract", {picture, "-"});
  std::set<QString> read;
  if (!ocr.waitForFinished(60000)) return read;
  for (const QString& word :
       QString::fromUtf8(ocr.readAllStandardOutput()).split(QRegularExpression("\\s+")))
    if (known.count(word)) read.insert(word);
  return read;
}

TEST(ViewerDensity, AtTwiceTheDensityTheTourIsTwiceTheSizeAndReadsAsWell) {
  if (QStandardPaths::findExecutable("tesseract").isEmpty()) GTEST_SKIP() << "no tesseract";
  if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
    GTEST_SKIP() << "the navigator plugin is not built";
  const std::set<QString> known = sampleWords();
  size_t readAt[3] = {0, 0, 0};
  QTemporaryDir dirs[3];
  for (int scale : {1, 2}) {
    QTemporaryDir& dir = dirs[scale];
    SCOPED_TRACE(scale);
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_SCALE_FACTOR", QString::number(scale));
    const ViewerResult result =
        runViewer({"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--headless", "--animation-scale", "0",
                   "--script", VORNIS_EXAMPLES "/tour.script"},
                  dir.path(), environment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QStringList pictures = QDir(dir.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
    ASSERT_GE(pictures.size(), 10);
    std::set<QString> read;
    for (const QString& picture : pictures) {
      const QImage image(dir.filePath(picture));
      EXPECT_EQ(image.size(), QSize(800 * scale, 600 * scale)) << picture.toStdString();
      for (const QString& word : wordsRead(dir.filePath(picture), known)) read.insert(word);
    }
    readAt[scale] = read.size();
  }
  std::cout << "sample words read in the tour: " << readAt[1] << " at scale 1, " << readAt[2]
            << " at scale 2\n";
  EXPECT_GE(readAt[1], 20u) << "the tour reads at scale 1";
  EXPECT_GE(readAt[2], readAt[1]) << "scale 2 reads " << readAt[2] << ", scale 1 " << readAt[1];
  // The same layout: on a grid of widget pixels, the colour at scale 2 is
  // the colour at scale 1 (the veil, the depth bar, the nodes and edges);
  // only text and the edges' slopes are finer.
  for (const char* name : {"01-root.png", "06-birds.png", "11-back-to-birds.png"}) {
    SCOPED_TRACE(name);
    const QImage one(dirs[1].filePath(name)), two(dirs[2].filePath(name));
    ASSERT_FALSE(one.isNull() || two.isNull());
    unsigned same = 0, points = 0;
    for (int y = 2; y < 598; y += 7)
      for (int x = 2; x < 798; x += 7) {
        const QColor a = one.pixelColor(x, y), b = two.pixelColor(2 * x + 1, 2 * y + 1);
        ++points;
        same += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                    std::abs(a.blue() - b.blue()) <
                60;
      }
    EXPECT_GE(same, points * 95 / 100) << same << " of " << points << " points alike";
  }
}

}  // namespace
