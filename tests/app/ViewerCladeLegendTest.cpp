// The colour legend of a phylogeny coloured by a sample table: its counts
// are those of what each colour paints, the clades whose tips agree
// included, read off the picture by tesseract.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

const QString MAMMALS = "/usr/share/phast/data/exoniphy/mammals/cftr25_hybrid.nh";

// What tesseract reads in a block of text (several lines).
std::string readBlock(const QImage& shot, const QRect& area, const QString& scratch) {
  QImage part = shot.copy(area).convertToFormat(QImage::Format_Grayscale8);
  part = part.scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QString file = scratch + "/legend.png";
  part.save(file);
  QProcess tesseract;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("OMP_THREAD_LIMIT", "1");
  tesseract.setProcessEnvironment(environment);
  tesseract.start("tesseract", {file, "stdout", "--psm", "6"});
  if (!tesseract.waitForFinished(60000)) tesseract.kill(), tesseract.waitForFinished(5000);
  return QString::fromUtf8(tesseract.readAllStandardOutput()).toStdString();
}

TEST(ViewerCladeLegend, CountsWhatEachColourPaints) {
  if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
    GTEST_SKIP() << "the navigator plugin is not built";
  ASSERT_TRUE(QFileInfo::exists(MAMMALS)) << "phast (scripts/deps) ships the 25-species tree";
  ASSERT_FALSE(QStandardPaths::findExecutable("tesseract").isEmpty()) << "scripts/deps";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // 21 mammals, a bird, 3 fishes. The tree is binary: the mammals' clades
  // are 20 inner nodes, the fishes' 2; the root and the clade of mammals
  // and bird have tips of two classes: 41, 5, 1 and 2 nodes of each colour.
  QByteArray table = "species,class\n";
  for (const char* mammal :
       {"human",  "chimp", "orangutan", "baboon",   "macaque", "vervet",  "lemur",
        "rabbit", "rat",   "mouse",     "cow",      "pig",     "horse",   "cat",
        "dog",    "ajbat", "cpbat",     "hedgehog", "opossum", "dunnart", "platypus"})
    table += QByteArray(mammal) + ",Mammalia\n";
  table +=
      "chicken,Aves\nzebrafish,Actinopterygii\ntetraodon,Actinopterygii\nfugu,"
      "Actinopterygii\n";
  const QString samples = writeFile(dir.path(), "samples.csv", table);
  const QString shotFile = dir.filePath("shot.png");
  const QString script =
      writeFile(dir.path(), "run.script", "snapshot " + shotFile.toUtf8() + "\n");
  const ViewerResult result =
      runViewer({"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor", "BrevantInteractor",
                 "--headless", "--animation-scale", "0", "--attributes", samples, "--color-by",
                 "class", "--script", script, MAMMALS},
                dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const QImage shot(shotFile);
  ASSERT_FALSE(shot.isNull());
  // The legend's panel: its light grey fill in the top right quarter.
  QRect panel;
  for (int y = 0; y < shot.height() / 2; ++y)
    for (int x = shot.width() / 2; x < shot.width(); ++x)
      if ((shot.pixel(x, y) & 0xffffffu) == 0xf7f7f7u) panel |= QRect(x, y, 1, 1);
  ASSERT_GT(panel.width(), 50) << "no legend drawn";
  const std::string read = readBlock(shot, panel, dir.path());
  for (const char* entry : {"Mammalia (41)", "Actinopterygii (5)", "Aves (1)", "(empty) (2)"})
    EXPECT_NE(read.find(entry), std::string::npos) << entry << " in: " << read;
}

}  // namespace
