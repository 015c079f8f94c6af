#pragma once
#include <vornis/BoundingBox.h>

namespace vornis {

/// Where a re-centring puts the camera: the central node and its children's
/// row framed so that the row is readable and reachable, with the levels
/// below shown as far as they fit.
///
/// The view's free area is the widget less a margin of MARGIN of its size on
/// each side and, at the bottom, the depth bar's band plus the same margin.
/// A fit of the whole subtree (what a fit of its box gives) is kept where
/// it gives the row at least ROW_SHARE of the free area's width, draws the
/// thickest node at COMFORTABLE_NODE_PIXELS or more, or would magnify less
/// than LEAST_GAIN times less than the zoom for the row: a small subtree
/// stays whole. Otherwise the zoom is the largest at which
/// - the row (the central node and its children, as drawn) fits the free
///   area: its width fills it unless its height does first;
/// - the first DEEP_LEVELS levels of the subtree fit its height, so that
///   the levels below stay in view a dozen levels down, each a click away,
///   as long as the row is readable there (it takes ROW_SHARE of the width,
///   or neighbouring children lie READABLE_CHILD_PIXELS apart); where it is
///   not, the first LEVELS_KEPT levels: the children's row comes first;
/// - no node is magnified beyond the host's limit: its thinner side at most
///   a third of the widget's shorter side, as the zoom-and-pan animator
///   bounds it.
/// The frame then holds the whole row and, where the subtree is larger
/// than the frame, as much of it as lies nearest its centre on the row's
/// side: a subtree taller than the free area keeps the central node at the
/// top and its lower levels run out at the bottom; a wider one stays
/// centred on its own centre as far as the row allows.
///
/// Pure geometry on world boxes (y up) and widget pixels; no GL. O(1).
class SubtreeFraming {
 public:
  /// The share of the widget kept free on each side.
  static constexpr double MARGIN = 0.05;
  /// Levels of the subtree (the central node's included) kept in view when
  /// it has them and the row stays readable: with thirteen below the
  /// centre, a click on the deepest one shown goes down a 63-level tree in five.
  static constexpr int DEEP_LEVELS = 14;
  /// Levels kept in view whatever the row needs: the centre, its children
  /// and theirs.
  static constexpr int LEVELS_KEPT = 3;
  /// Neighbouring children this many pixels apart can be told apart.
  static constexpr double READABLE_CHILD_PIXELS = 12;
  /// The share of the free width a row takes in a fit of its whole subtree
  /// for that fit to be kept.
  static constexpr double ROW_SHARE = 0.6;
  /// A node this many pixels thick (or more) in a fit of the whole subtree
  /// is large enough for that fit to be kept.
  static constexpr double COMFORTABLE_NODE_PIXELS = 20;
  /// A zoom for the row that magnifies less than this many times a fit of
  /// the whole subtree leaves the fit as it is.
  static constexpr double LEAST_GAIN = 1.5;
  /// The largest share of the shorter widget side one node's thinner side may take.
  static constexpr double MAX_NODE_SHARE = 1.0 / 3.0;

  /// For a widget of width x height pixels whose bottom bandPixels are the
  /// depth bar's.
  SubtreeFraming(int width, int height, int bandPixels);

  /// The free area in widget pixels (x from the left, y up from the bottom).
  double freeLeft() const { return MARGIN * width; }
  double freeRight() const { return (1 - MARGIN) * width; }
  double freeBottom() const { return band + MARGIN * height; }
  double freeTop() const { return (1 - MARGIN) * height; }
  /// False when the widget is too small for the bar and the margins.
  bool hasFreeArea() const;

  /// The row of a re-centring as drawn, in world units.
  struct Row {
    BoundingBox box;        ///< the central node and its children
    double levelStep = 0;   ///< from the central node's y to its children's (0: a leaf)
    double closestGap = 0;  ///< between neighbouring children's centres (0: under two)
  };

  /// The scale (widget pixels per world unit) chosen for a row and its
  /// subtree; maxThickness is the largest thinner side of a node of the
  /// view (0: no limit). 0 when nothing can be framed.
  double scale(const Row& row, const BoundingBox& subtree, double maxThickness) const;

  /// The world box that, fitted to the whole widget in its tighter
  /// dimension and centred (as the zoom-and-pan animator fits its box),
  /// gives that frame; viewportAspect is the viewport's width over its
  /// height. The subtree's box when nothing better can be framed (an
  /// invalid box, a widget too small).
  BoundingBox target(const Row& row, const BoundingBox& subtree, double maxThickness,
                     double viewportAspect) const;

  /// The same for a box that should fill the free area as a fit of it
  /// would: centred in it, filling it in its tighter dimension.
  BoundingBox fitInFreeArea(const BoundingBox& box, double viewportAspect) const;

 private:
  /// The world box of the free area for a frame of that scale whose free
  /// area is centred on (cx, cy), grown to the widget as the animator maps it.
  BoundingBox widgetBox(double cx, double cy, double scale, float zLow, float zHigh,
                        double viewportAspect) const;

  double width, height, band;
};

}  // namespace vornis
