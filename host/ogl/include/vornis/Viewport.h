#pragma once

namespace vornis {

/// A rectangle of the window in pixels, as glViewport takes it: x and y are
/// the lower-left corner (y up from the bottom edge), width and height its extent.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;

  constexpr Viewport() = default;
  constexpr Viewport(int x0, int y0, int w, int h) : x(x0), y(y0), width(w), height(h) {}
  constexpr bool operator==(const Viewport& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
  constexpr bool operator!=(const Viewport& o) const { return !(*this == o); }
};

}  // namespace vornis
