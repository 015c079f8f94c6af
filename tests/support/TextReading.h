#pragma once
// Reading dark text off a rendered picture with tesseract, as a person reads
// it where it is drawn: the box is cut out, its dark pixels kept black and
// all else made white (fills and outlines around the text would be read as
// marks), enlarged four times with a smooth filter (tesseract is made for
// print, about 30 pixels to a line), put on a white margin and read as one
// line.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace vornis::testsupport {

inline bool haveTesseract() {
  return !QStandardPaths::findExecutable("tesseract").isEmpty();
}

/// What tesseract reads of the dark text (every channel below darkest) in
/// box (image coordinates, y down) of image, as one line. "" when tesseract
/// is missing or reads nothing. (A list of allowed characters makes it read
/// less, not better: single digits then read as nothing.)
inline std::string readLine(const QImage& image, const QRect& box, int darkest = 110) {
  QTemporaryDir scratch;
  QImage part = image.copy(box.intersected(image.rect())).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < part.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(part.scanLine(y));
    for (int x = 0; x < part.width(); ++x) {
      const QRgb p = row[x];
      const bool dark = qRed(p) < darkest && qGreen(p) < darkest && qBlue(p) < darkest;
      row[x] = dark ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
  }
  part = part.scaled(part.size() * 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
             .convertToFormat(QImage::Format_Grayscale8);
  QImage framed(part.size() + QSize(40, 40), QImage::Format_Grayscale8);
  framed.fill(255);
  for (int y = 0; y < part.height(); ++y)
    std::copy(part.constScanLine(y), part.constScanLine(y) + part.width(),
              framed.scanLine(y + 20) + 20);
  const QString file = QDir(scratch.path()).filePath("line.png");
  framed.save(file);
  const QStringList arguments{file, "stdout", "--psm", "7"};
  QProcess tesseract;
  // One thread: tesseract's OpenMP workers spin, and beside other tests on a
  // busy machine one line would take minutes.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("OMP_THREAD_LIMIT", "1");
  tesseract.setProcessEnvironment(environment);
  tesseract.start("tesseract", arguments);
  if (!tesseract.waitForFinished(60000)) {
    tesseract.kill();
    tesseract.waitForFinished(5000);
  }
  return QString::fromUtf8(tesseract.readAllStandardOutput()).trimmed().toStdString();
}

}  // namespace vornis::testsupport
