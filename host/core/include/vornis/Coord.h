/*
 * Adds named accessors and a z that defaults to 0 to Vec3f, storing nothing more.
 */
#pragma once
#include <vornis/Vec3f.h>

namespace vornis {

/// A point in world or screen space.
struct Coord : Vec3f {
  constexpr Coord() = default;
  constexpr Coord(float x0, float y0, float z0 = 0.f) : Vec3f(x0, y0, z0) {}
  // Not explicit, so a Vec3f converts by itself where a Coord is expected.
  constexpr Coord(const Vec3f& v) : Vec3f(v) {}

  constexpr float getX() const { return x; }
  constexpr float getY() const { return y; }
  constexpr float getZ() const { return z; }
  void setX(float v) { x = v; }
  void setY(float v) { y = v; }
  void setZ(float v) { z = v; }
};

}  // namespace vornis
