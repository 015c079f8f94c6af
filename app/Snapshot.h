#pragma once
#include <QImage>
#include <string>

namespace vornis {

class GlMainWidget;

/// Pictures of a view as the screen shows them.
class Snapshot {
 public:
  /// The widget's current frame, rendered off screen, as an opaque RGB image
  /// (the screen shows no alpha, so a file must not either). Null when
  /// nothing can be rendered.
  static QImage opaqueFrame(GlMainWidget* widget);
  /// The image format that path's extension names: "PNG" for .png, "JPEG"
  /// for .jpg and .jpeg (any case); null for any other.
  static const char* formatOf(const std::string& path);
  /// Writes the current frame to path in the format its extension names,
  /// through AtomicFile: a reader, a second writer or a kill at any moment
  /// sees the old picture or the new one, whole. A symbolic link at path is
  /// replaced by the picture (its target is left alone); a FIFO, device or
  /// folder there is refused and left alone. False with a message naming the
  /// path and the reason when the extension names no format we write,
  /// nothing renders or the file cannot be written; the old file is then
  /// unchanged.
  static bool save(GlMainWidget* widget, const std::string& path, std::string& error);
};

}  // namespace vornis
