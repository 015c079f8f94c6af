#include "Snapshot.h"

#include <vornis/GlMainWidget.h>
#include <vornis/internal/AtomicFile.h>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <cstring>

namespace vornis {
namespace {

// Qt maps a PNG quality q to zlib level (100 - q) * 9 / 91: 80 gives level 1.
constexpr int PNG_QUALITY_FOR_SPEED = 80;

}  // namespace

QImage Snapshot::opaqueFrame(GlMainWidget* widget) {
  const QImage frame = widget->grabFrame();
  return frame.isNull() ? frame : frame.convertToFormat(QImage::Format_RGB32);
}

const char* Snapshot::formatOf(const std::string& path) {
  const QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
  if (suffix == QLatin1String("png")) return "PNG";
  if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) return "JPEG";
  return nullptr;
}

bool Snapshot::save(GlMainWidget* widget, const std::string& path, std::string& error) {
  const char* format = formatOf(path);
  if (!format) {
    error = path + ": a snapshot is written as PNG (.png) or JPEG (.jpg, .jpeg)";
    return false;
  }
  const QImage image = opaqueFrame(widget);
  if (image.isNull()) {
    error = path + ": cannot render the view (no OpenGL context)";
    return false;
  }
  // Written beside the target and renamed over it when whole: a kill, a
  // full disk or a second viewer never leaves a torn picture, and a failed
  // write leaves the old one.
  AtomicFile target(path);
  std::string reason;
  if (!target.open(reason)) {
    error = path + ": " + reason;
    return false;
  }
  QFile file;
  if (!file.open(target.descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
    error = path + ": cannot write: " + file.errorString().toStdString();
    return false;
  }
  QImageWriter writer(&file, format);
  // PNG: zlib's fastest level. A view is mostly flat colour, so the file
  // grows little, and at the default level the encoding took longer than
  // the frame itself on small trees. JPEG keeps its default quality.
  if (std::strcmp(format, "PNG") == 0) writer.setQuality(PNG_QUALITY_FOR_SPEED);
  if (!writer.write(image) || !file.flush()) {
    error = path + ": cannot write: " +
            (file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString())
                .toStdString();
    return false;
  }
  file.close();
  if (!target.commit(reason)) {
    error = path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace vornis
