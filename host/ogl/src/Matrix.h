#pragma once
#include <vornis/Coord.h>
#include <array>

namespace vornis {

/// A 4x4 matrix stored column-major, as OpenGL takes it. Only what the
/// camera needs: products, a look-at frame, an orthographic projection.
struct Matrix {
  std::array<float, 16> m{};

  static Matrix identity();
  /// The frame gluLookAt builds.
  static Matrix lookAt(const Coord& eye, const Coord& center, const Coord& up);
  /// The projection glOrtho builds.
  static Matrix ortho(double left, double right, double bottom, double top, double zNear,
                      double zFar);

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Matrix operator*(const Matrix& o) const;
  /// (x, y, z, 1) transformed; the homogeneous w goes to w.
  Coord transform(const Coord& p, float& w) const;
};

/// The orthonormal frame of a view from eye towards center: side (to the
/// right), up and forward; robust to eye == center and to up along the view.
void viewFrame(const Coord& eye, const Coord& center, const Coord& up, Vec3f& side, Vec3f& upOut,
               Vec3f& forward);

/// The unit vector along v, or v itself when it has no length.
Vec3f normalized(const Vec3f& v);
Vec3f cross(const Vec3f& a, const Vec3f& b);
float dot(const Vec3f& a, const Vec3f& b);

}  // namespace vornis
