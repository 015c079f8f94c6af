#pragma once

class QColor;
class QWidget;

namespace vornis {

/// Gives native X windows a background colour of their own before they are
/// mapped. Qt creates its X windows without one, so between the mapping
/// and the first paint (and over the part a resize uncovers) the server
/// shows black or stale pixels; with a background the server fills them
/// with that colour at once. Done through a connection of our own to the
/// same server, as window attributes belong to the server, not the client.
/// Nothing happens on another platform than xcb or without a display.
class WindowBackground {
 public:
  /// Creates widget's native window if needed and gives it colour.
  static void set(QWidget* widget, const QColor& colour);
};

}  // namespace vornis
