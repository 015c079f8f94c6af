#pragma once
// Reading the navigator's labels off a snapshot with tesseract, as a person
// reads them where they are drawn: each label's box (from `state`'s
// "drawn") is cut out of the picture, enlarged three times with a smooth
// filter (tesseract is made for print, about 30 pixels to a line) and read
// as one line of text.
//
// A label is read when tesseract gives its text. What the OCR cannot tell
// is not held against it: glyphs the label font (DejaVu Sans) draws alike
// for it (0, O and o; 1, l, I and i), letter case (its dictionary recases
// identifiers: "HashTable" read "Hashtable"), and underscores, which it reads
// as blanks or drops as underlines; all are folded before comparing.
// An elided label is read when its shown part (before "…") is.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace vornis::testing {

struct Reading {
  int read = 0;
  int labels = 0;
  std::vector<std::string> missed;  // "text (tesseract: what it read)"
  double share() const { return labels ? double(read) / labels : 0.0; }
};

inline bool haveTesseract() {
  return !QStandardPaths::findExecutable("tesseract").isEmpty();
}

inline std::string foldedForOcr(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c == '0') c = 'o';
    if (c == '1' || c == 'i' || c == '|') c = 'l';
    if (c == '_') c = ' ';
  }
  const auto first = text.find_first_not_of("_ .,'\"");
  const auto last = text.find_last_not_of("_ .,'\"");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

/// What tesseract reads in the box [left, top, right, bottom] of shot.
inline std::string ocrBox(const QImage& shot, const nlohmann::json& box, const QString& scratch) {
  const QRect area(QPoint(int(box[0].get<double>()), int(box[1].get<double>())),
                   QPoint(int(box[2].get<double>()) - 1, int(box[3].get<double>()) - 1));
  QImage part = shot.copy(area.intersected(shot.rect()));
  part = part.scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
             .convertToFormat(QImage::Format_Grayscale8);
  QImage framed(part.size() + QSize(40, 40), QImage::Format_Grayscale8);
  framed.fill(255);
  for (int y = 0; y < part.height(); ++y)
    std::copy(part.constScanLine(y), part.constScanLine(y) + part.width(),
              framed.scanLine(y + 20) + 20);
  const QString file = QDir(scratch).filePath("label.png");
  framed.save(file);
  QProcess tesseract;
  // One thread: tesseract's OpenMP workers spin, and with tests side by
  // side on a busy machine one line would take minutes.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("OMP_THREAD_LIMIT", "1");
  tesseract.setProcessEnvironment(environment);
  tesseract.start("tesseract", {file, "stdout", "--psm", "7"});
  if (!tesseract.waitForFinished(60000)) {
    tesseract.kill();
    tesseract.waitForFinished(5000);
  }
  return QString::fromUtf8(tesseract.readAllStandardOutput()).trimmed().toStdString();
}

/// Reads every label of drawn (the navigator's, `state`'s "drawn") but the
/// centre's own (named centre) in shot.
inline Reading readLabels(const QImage& shot, const nlohmann::json& drawn,
                          const std::string& centre) {
  Reading reading;
  QTemporaryDir scratch;
  const std::string ellipsis = "\xE2\x80\xA6";
  for (const nlohmann::json& label : drawn) {
    if (label["node"] == centre) continue;
    ++reading.labels;
    std::string text = label["text"];
    const bool elided =
        text.size() >= ellipsis.size() && text.compare(text.size() - 3, 3, ellipsis) == 0;
    if (elided) text.erase(text.size() - 3);
    const std::string seen = ocrBox(shot, label["box"], scratch.path());
    const std::string want = foldedForOcr(text), got = foldedForOcr(seen);
    const bool ok = elided ? got.compare(0, want.size(), want) == 0 : got == want;
    if (ok)
      ++reading.read;
    else
      reading.missed.push_back(label["text"].get<std::string>() + " (tesseract: " + seen + ")");
  }
  return reading;
}

}  // namespace vornis::testing
