#pragma once
#include <QImage>

namespace vornis {

class GlMainWidget;

/// Pictures of a view as the screen shows them.
class Snapshot {
 public:
  /// The widget's current frame, rendered off screen, as an opaque RGB image
  /// (the screen shows no alpha, so a file must not either). Null when
  /// nothing can be rendered.
  static QImage opaqueFrame(GlMainWidget* widget);
};

}  // namespace vornis
