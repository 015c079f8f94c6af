#pragma once
#include <vornis/Coord.h>
#include <vornis/Viewport.h>

namespace vornis {

class Camera;

/// The mapping of an axis-aligned camera, per axis:
/// window x = world x * sx + tx, window y = world y * sy + ty (window y up
/// from the bottom, viewport offset included). [x0, x1] x [y0, y1] is the
/// world box the viewport shows. Meaningless while aligned is false.
struct AxisMapping {
  bool aligned = false;
  double sx = 1.0, tx = 0.0, sy = 1.0, ty = 0.0;
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
};

/// Where a camera shows world points in the window, as OpenGL computes it
/// from the matrices Camera::initGl loads: the one world-to-window mapping
/// of frames, picking, label placement and GlMainWidget::worldToWidget.
///
/// A value made from a camera at one moment; constructing it multiplies two
/// 4x4 matrices, toWindow costs three dot products. It does not follow
/// later changes of the camera.
class WindowMapping {
 public:
  explicit WindowMapping(const Camera& camera);

  /// The camera's viewport, at least one pixel wide and high.
  const Viewport& getViewport() const { return viewport; }

  /// Window coordinates of a world point: x from the left, y up from the
  /// bottom, viewport offset included (float arithmetic, as GL's).
  void toWindow(const Coord& world, float& x, float& y) const {
    const float cx = row[0][0] * world.x + row[0][1] * world.y + row[0][2] * world.z + row[0][3];
    const float cy = row[1][0] * world.x + row[1][1] * world.y + row[1][2] * world.z + row[1][3];
    float w = row[2][0] * world.x + row[2][1] * world.y + row[2][2] * world.z + row[2][3];
    if (w == 0.f) w = 1.f;
    x = viewport.x + (cx / w + 1.f) * viewport.width / 2.f;
    y = viewport.y + (cy / w + 1.f) * viewport.height / 2.f;
  }

  /// The axis-aligned form: aligned when window x depends on world x alone
  /// and y on y alone, both growing (an orthographic camera looking along
  /// -z with up +y).
  const AxisMapping& axes() const { return axis; }

 private:
  void findAxes();

  Viewport viewport;
  float row[3][4];  // the rows of projection * modelview that give x, y and w
  AxisMapping axis;
};

}  // namespace vornis
