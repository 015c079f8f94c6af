/*
 * Reduces a camera to the matrix rows that give window positions, then tries to simplify them to a
 * scale and an offset per axis. The axis form is stored only if each check in findAxes passes.
 */
#include <vornis/internal/WindowMapping.h>

#include <vornis/Camera.h>
#include <algorithm>
#include <cmath>

#include "Matrix.h"

namespace vornis {

WindowMapping::WindowMapping(const Camera& camera) : viewport(camera.getViewport()) {
  // At least one pixel each way keeps the scales and the visible range from collapsing to zero.
  viewport.width = std::max(viewport.width, 1);
  viewport.height = std::max(viewport.height, 1);
  Matrix p, m;
  p.m = camera.getProjectionMatrix();
  m.m = camera.getModelviewMatrix();
  const Matrix mvp = p * m;
  // Row 2, the depth, is skipped, so row[2] holds the homogeneous w.
  const int rows[3] = {0, 1, 3};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) row[r][c] = mvp.at(rows[r], c);
  findAxes();
}

void WindowMapping::findAxes() {
  const float eps = 1e-6f;
  const float w = row[2][3];
  if (std::fabs(row[0][1]) > eps * std::fabs(row[0][0]) ||
      std::fabs(row[1][0]) > eps * std::fabs(row[1][1]) || row[2][0] != 0.f || row[2][1] != 0.f ||
      row[2][2] != 0.f || !(w > 0.f))
    return;
  AxisMapping m;
  m.sx = double(row[0][0]) / w * viewport.width / 2.0;
  m.sy = double(row[1][1]) / w * viewport.height / 2.0;
  if (!(m.sx > 0.0) || !(m.sy > 0.0) || !std::isfinite(m.sx) || !std::isfinite(m.sy)) return;
  m.tx = viewport.x + (1.0 + double(row[0][3]) / w) * viewport.width / 2.0;
  m.ty = viewport.y + (1.0 + double(row[1][3]) / w) * viewport.height / 2.0;
  // Inverts window = s * world + t at the viewport's edges: with x 0, width 800, tx 400 and sx 2,
  // the visible range is -200 to 200.
  m.x0 = (viewport.x - m.tx) / m.sx;
  m.x1 = (viewport.x + viewport.width - m.tx) / m.sx;
  m.y0 = (viewport.y - m.ty) / m.sy;
  m.y1 = (viewport.y + viewport.height - m.ty) / m.sy;
  m.aligned = true;
  axis = m;
}

}  // namespace vornis
