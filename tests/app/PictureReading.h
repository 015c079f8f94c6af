#pragma once
// Reading the viewer's pictures as a person would: the solid fills of its
// nodes, and text through OCR (tesseract).
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <algorithm>
#include <set>
#include <string>

namespace vornis::testing {

// The fills of the picture: colours that cover a 5 x 5 block of pixels
// alike and are neither white nor grey (text, edges and the veil are
// neither), above the row bottom (the navigator's depth bar) and outside
// the legend's corner.
inline std::set<QRgb> fills(const QImage& image, int bottom) {
  std::set<QRgb> found;
  for (int y = 2; y + 2 < bottom; ++y)
    for (int x = 2; x + 2 < image.width(); ++x) {
      if (x > image.width() / 2 && y < 140) continue;  // the legend
      const QRgb c = image.pixel(x, y);
      const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
      const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
      if (hi - lo < 40) continue;
      bool block = true;
      for (int dy = -2; dy <= 2 && block; ++dy)
        for (int dx = -2; dx <= 2 && block; ++dx) block = image.pixel(x + dx, y + dy) == c;
      if (block) found.insert(c & 0xffffffu);
    }
  return found;
}

// What tesseract reads in a part of the picture, enlarged three times.
inline std::string readText(const QImage& image, const QRect& part, const QString& directory) {
  const QString path = QDir(directory).filePath("ocr.png");
  image.copy(part)
      .scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .save(path);
  QProcess tesseract;
  // One thread: tesseract's OpenMP workers spin, and on a busy machine (the
  // suite runs tests side by side) a small picture then takes minutes.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("OMP_THREAD_LIMIT", "1");
  tesseract.setProcessEnvironment(environment);
  tesseract.start("tesseract", {path, "stdout", "--psm", "6"});
  if (!tesseract.waitForFinished(120000)) {
    tesseract.kill();
    tesseract.waitForFinished(5000);
    return "(tesseract did not finish)";
  }
  return tesseract.readAllStandardOutput().toStdString();
}

}  // namespace vornis::testing
