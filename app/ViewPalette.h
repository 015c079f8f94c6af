#pragma once

class QPalette;

namespace vornis {

class Viewer;

/// The view in the desktop's colours: with a dark palette, the view's
/// background is the palette's base colour and the graph's labels its text
/// colour (the navigator takes its veil and the depth bar's numbers from
/// the view widget's palette too); with a light one the view keeps its own
/// white background and black labels. The navigator's borders and boxes
/// keep their own colours either way.
class ViewPalette {
 public:
  /// Whether palette is dark: its base colour darker than its text.
  static bool isDark(const QPalette& palette);
  /// Colours the viewer's view after palette (after each open: the view's
  /// graph composite is new then).
  static void apply(Viewer& viewer, const QPalette& palette);
};

}  // namespace vornis
