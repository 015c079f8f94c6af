#pragma once
// The window pixels a mark covers: the grid shared by the frame collector
// (rows of tiny marks gathered whole) and the mark buffers (single marks).
#include <cmath>
#include <limits>

namespace vornis {

/// A node is never drawn smaller than 3 pixels.
constexpr double MARK_HALF_PIXELS = 1.5;
/// Below this, a node is one mark without border.
constexpr double TINY_NODE_PIXELS = 4.0;
/// A run drawn as its area, not as a stroke.
constexpr float NO_STROKE = std::numeric_limits<float>::infinity();

/// Pixel rows [rowLow, rowHigh] by columns [first, last] of the window.
struct MarkSpan {
  double rowLow, rowHigh, first, last;
};

/// The pixels whose centres lie in a mark about window (x, y), from x - hw
/// to x + hw and from y - hh to y + hh, the upper sides open (as GL fills).
inline MarkSpan markPixels(double x, double y, double hw, double hh) {
  return {std::ceil(y - hh - 0.5), std::ceil(y + hh - 0.5) - 1.0, std::ceil(x - hw - 0.5),
          std::ceil(x + hw - 0.5) - 1.0};
}

}  // namespace vornis
