#pragma once
#include <vornis/BoundingBox.h>

namespace vornis {

/// Where a re-centring puts the camera: the central node and its children's
/// row framed so that the row is readable and reachable, with the levels
/// below shown as far as they fit.
///
/// The view's free area is the widget less a margin of MARGIN of its size on
/// each side and, at the bottom, the depth bar's band plus the same margin,
/// less the boxes reserved for what is drawn over the view (reserve). The
/// zoom is the row's: its width (the centre and its children, as drawn)
/// fills the free width, as far as the children's marks fit its height (a
/// row of a few children stops at LABEL_PITCH per child and marks of
/// ROW_MARK_PIXELS: nothing gains from more, unless the central node spans
/// the row itself, as a bar of the weighted layout does: a bar always fills
/// the width, as in every zoomable icicle) and
/// no node is magnified beyond the host's limit (its thinner side at most a
/// third of the widget's shorter side, as the zoom-and-pan animator bounds
/// it). Two exceptions show more of the subtree, where the central node is
/// not a bar:
/// - where the first DEEP_LEVELS levels fit the height with the row still
///   readable (it takes ROW_SHARE of the free width, or neighbouring
///   children lie READABLE_CHILD_PIXELS apart with LABEL_PITCH for each
///   child between the two outer ones), that zoom is taken: the levels
///   below stay in view a dozen levels down, each a click away; failing
///   that, the zoom at which the central node fits above its row, where the
///   row is readable there;
/// - a fit of the whole subtree (what a fit of its box gives) is kept where
///   it shows the row readably and gives it ROW_SHARE of the width, or
///   magnifies less than LEAST_GAIN times less than the zoom chosen: a small
///   subtree stays whole.
/// A subtree that fits the width is centred; a wider one keeps the row in
/// the middle. Vertically the frame holds the whole row where it fits and,
/// where the subtree is taller, keeps the central node at the top with the
/// lower levels running out at the bottom. Where the level step from the
/// centre to its children is taller than the free area at the row's zoom
/// (tiny siblings under a deep tidy layout), the children's row comes first:
/// it lies ROW_DROP of the free height below the top and the centre above
/// the view (the depth bar names it).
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
  /// Room for one child's label on a row that is not wide: the children
  /// between the two outer ones (whose labels may spread outward) need it.
  static constexpr double LABEL_PITCH = 60;
  /// Marks of the children this many pixels high are large enough: a row of
  /// a few children is not magnified beyond them and a label's room each.
  static constexpr double ROW_MARK_PIXELS = 32;
  /// A central node this share of its row's width wide or wider is a bar
  /// above its children (the weighted layout's).
  static constexpr double BAR_SHARE = 0.9;
  /// Where the children's row lies when the centre cannot be shown with it:
  /// this share of the free height below the free area's top.
  static constexpr double ROW_DROP = 0.25;
  /// Neighbouring children this many pixels apart can be told apart.
  static constexpr double READABLE_CHILD_PIXELS = 12;
  /// The share of the free width a row takes in a fit of its whole subtree
  /// for that fit to be kept.
  static constexpr double ROW_SHARE = 0.6;
  /// A zoom for the row that magnifies less than this many times a fit of
  /// the whole subtree leaves the fit as it is.
  static constexpr double LEAST_GAIN = 1.5;
  /// The largest share of the shorter widget side one node's thinner side may take.
  static constexpr double MAX_NODE_SHARE = 1.0 / 3.0;

  /// For a widget of width x height pixels whose bottom bandPixels are the
  /// depth bar's.
  SubtreeFraming(int width, int height, int bandPixels);

  /// Pixels kept between a reserved box and the free area.
  static constexpr double RESERVED_GAP = 8;

  /// Keeps a box of the widget (pixels, y up; a legend, a scale bar) out of
  /// the free area: the free area gives up the side of it (above, below,
  /// left or right of the box) that leaves it largest. A box outside the
  /// free area changes nothing.
  void reserve(const BoundingBox& box);

  /// The free area in widget pixels (x from the left, y up from the bottom).
  double freeLeft() const { return left; }
  double freeRight() const { return right; }
  double freeBottom() const { return bottom; }
  double freeTop() const { return top; }
  /// False when the widget is too small for the bar and the margins.
  bool hasFreeArea() const;

  /// The row of a re-centring as drawn, in world units.
  struct Row {
    BoundingBox box;         ///< the central node and its children
    double levelStep = 0;    ///< from the central node's y to its children's (0: a leaf)
    double closestGap = 0;   ///< between neighbouring children's centres (0: under two)
    int children = 0;        ///< how many children the row holds
    double centreWidth = 0;  ///< the central node's own width, as drawn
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
  double left, right, bottom, top;  ///< the free area
};

}  // namespace vornis
