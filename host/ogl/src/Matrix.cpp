/*
 * Builds the camera's view and projection matrices and applies them to points. lookAt takes its
 * axes from viewFrame, which relies on normalized returning a zero vector unchanged to detect
 * degenerate input. Points are column vectors, so in a * b the matrix b acts first.
 */
#include "Matrix.h"

#include <cmath>

namespace vornis {

Vec3f normalized(const Vec3f& v) {
  float n = v.norm();
  return n > 0.f ? v / n : v;
}

Vec3f cross(const Vec3f& a, const Vec3f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float dot(const Vec3f& a, const Vec3f& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

Matrix Matrix::identity() {
  Matrix r;
  for (int i = 0; i < 4; ++i) r.at(i, i) = 1.f;
  return r;
}

void viewFrame(const Coord& eye, const Coord& center, const Coord& up, Vec3f& s, Vec3f& u,
               Vec3f& f) {
  f = normalized(center - eye);
  // Happens when eye equals center; without a fallback every later cross product would be zero
  // too.
  if (f.norm() == 0.f) f = Vec3f(0.f, 0.f, -1.f);
  s = normalized(cross(f, up));
  if (s.norm() == 0.f) {
    // up along the view direction: any perpendicular will do.
    s = normalized(cross(f, std::fabs(f.y) < 0.9f ? Vec3f(0.f, 1.f, 0.f) : Vec3f(1.f, 0.f, 0.f)));
  }
  // Already unit length, since s and f are perpendicular unit vectors.
  u = cross(s, f);
}

Matrix Matrix::lookAt(const Coord& eye, const Coord& center, const Coord& up) {
  Vec3f s, u, f;
  viewFrame(eye, center, up, s, u, f);
  Matrix r = identity();
  // Forward is negated because the view looks down negative z.
  const Vec3f rows[3] = {s, u, f * -1.f};
  for (int i = 0; i < 3; ++i) {
    r.at(i, 0) = rows[i].x;
    r.at(i, 1) = rows[i].y;
    r.at(i, 2) = rows[i].z;
    // Moves eye to the origin, after rotation.
    r.at(i, 3) = -dot(rows[i], eye);
  }
  return r;
}

Matrix Matrix::ortho(double left, double right, double bottom, double top, double zNear,
                     double zFar) {
  Matrix r = identity();
  r.at(0, 0) = float(2.0 / (right - left));
  r.at(1, 1) = float(2.0 / (top - bottom));
  r.at(2, 2) = float(-2.0 / (zFar - zNear));
  // With left 0 and right 10 the scale is 0.2 and this offset -1, so x = 10 maps to 1.
  r.at(0, 3) = float(-(right + left) / (right - left));
  r.at(1, 3) = float(-(top + bottom) / (top - bottom));
  r.at(2, 3) = float(-(zFar + zNear) / (zFar - zNear));
  return r;
}

Matrix Matrix::operator*(const Matrix& o) const {
  Matrix r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float sum = 0.f;
      for (int k = 0; k < 4; ++k) sum += at(row, k) * o.at(k, col);
      r.at(row, col) = sum;
    }
  return r;
}

Coord Matrix::transform(const Coord& p, float& w) const {
  float out[4];
  for (int row = 0; row < 4; ++row)
    out[row] = at(row, 0) * p.x + at(row, 1) * p.y + at(row, 2) * p.z + at(row, 3);
  // No division by w happens here; that is left to the caller.
  w = out[3];
  return {out[0], out[1], out[2]};
}

}  // namespace vornis
