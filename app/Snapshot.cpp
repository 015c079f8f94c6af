#include "Snapshot.h"

#include <vornis/GlMainWidget.h>

namespace vornis {

QImage Snapshot::opaqueFrame(GlMainWidget* widget) {
  const QImage frame = widget->grabFrame();
  return frame.isNull() ? frame : frame.convertToFormat(QImage::Format_RGB32);
}

}  // namespace vornis
