/*
 * Provides a small float vector whose operators return new values and leave their operands
 * unchanged. Apart from norm() and stream output, everything can be evaluated at compile time.
 */
#pragma once
#include <cmath>
#include <ostream>

namespace vornis {

/// Three floats with the usual component-wise arithmetic; the base of Coord and Size.
struct Vec3f {
  float x = 0.f, y = 0.f, z = 0.f;

  constexpr Vec3f() = default;
  constexpr Vec3f(float x0, float y0, float z0 = 0.f) : x(x0), y(y0), z(z0) {}

  // There is no range check: an index other than 0 or 1 reads z.
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr Vec3f operator+(const Vec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3f operator-(const Vec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3f operator/(float s) const { return {x / s, y / s, z / s}; }
  // Exact comparison without tolerance: 0 equals -0, and a vector holding a NaN differs even from
  // itself.
  constexpr bool operator==(const Vec3f& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const Vec3f& o) const { return !(*this == o); }
  float norm() const { return std::sqrt(x * x + y * y + z * z); }
};

/// Writes "(x,y,z)".
std::ostream& operator<<(std::ostream& os, const Vec3f& v);

}  // namespace vornis
