#pragma once

namespace vornis {

/// Which levels the depth bar shows, one per box ("slot"), for a widget of a
/// given width. While every level gets DIGIT_PIXELS of the width per digit
/// of the last level's number (MIN_SLOT_PIXELS at least), every level has
/// its box, in order: slot i shows level i. Beyond that the bar
/// keeps its boxes readable and elides the middle: it shows the root's
/// level, the levels nearest the central node's (above and below it, the
/// ancestors first) and the last level, and an elided run of levels takes
/// one box of its own (shown as "…"). So the ancestors next to the centre
/// stay a press away however deep the tree is.
///
/// Pure arithmetic; O(1) per question, O(1) to make.
class DepthBarSlots {
 public:
  /// The width one box needs, its point included, per digit of the last
  /// level's number, and at least: the numbers are read whole.
  static constexpr int DIGIT_PIXELS = 10;
  static constexpr int MIN_SLOT_PIXELS = 20;
  /// Boxes kept whatever the width: the root, a run, the centre, a run, the last.
  static constexpr int FEWEST_SLOTS = 5;
  /// level() of a slot that stands for an elided run of levels.
  static constexpr int ELIDED = -1;

  /// levels: the number of levels (at least 1); centreLevel: the central
  /// node's level, clamped into [0, levels - 1].
  DepthBarSlots(int width, int levels, int centreLevel);

  /// The number of boxes drawn.
  int count() const;
  /// Whether every level has its box (slot i shows level i).
  bool everyLevel() const { return lo == 0 && hi == levels - 1; }
  /// The level shown in slot (ELIDED for a run's box); ELIDED out of range.
  int level(int slot) const;
  /// The first and last levels a slot stands for (the same for a level's box).
  int firstLevel(int slot) const;
  int lastLevel(int slot) const;
  /// The slot that shows level, or -1 when it is elided or out of range.
  int slotOf(int level) const;

 private:
  /// Boxes for the window [low, high] around the centre, with the root's
  /// and the last level's boxes and the runs between.
  int slotsFor(int low, int high) const;
  /// Boxes before the window: the root's and a run's, as they are needed.
  int leading() const;

  int levels;
  int lo, hi;  ///< the window of consecutive levels around the centre
};

}  // namespace vornis
