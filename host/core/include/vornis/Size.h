#pragma once
#include <vornis/Vec3f.h>

namespace vornis {

/// Width, height and depth of a drawn element.
struct Size : Vec3f {
  constexpr Size() = default;
  constexpr Size(float w, float h, float d = 0.f) : Vec3f(w, h, d) {}
  constexpr Size(const Vec3f& v) : Vec3f(v) {}

  constexpr float getW() const { return x; }
  constexpr float getH() const { return y; }
  constexpr float getD() const { return z; }
  void setW(float v) { x = v; }
  void setH(float v) { y = v; }
  void setD(float v) { z = v; }
};

}  // namespace vornis
