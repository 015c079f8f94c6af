/*
 * Finds the node or edge at a window point by testing candidates from the level index. Both
 * searches remember the highest slot hit, skip lower ones before the costlier geometry test, and
 * turn the winner into an id at the end. Through an aligned mapping, the point and its tolerance
 * are taken back to world units to narrow the rows or bands. The deciding test is made in window
 * pixels either way, so the narrowing may let through too much but must not leave out a hit.
 */
#include "GraphPicker.h"

#include <algorithm>
#include <vector>

namespace vornis {

namespace {

float squaredDistanceToSegment(float px, float py, float ax, float ay, float bx, float by) {
  const float dx = bx - ax, dy = by - ay;
  const float length2 = dx * dx + dy * dy;
  // Projects the point on the line and clamps to the ends: for (0,0) to (10,0) and the point
  // (13,4), t goes from 1.3 to 1 and the result is 9 + 16 = 25. A segment without length counts as
  // its first point, which avoids dividing by zero.
  float t = length2 > 0.f ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0.f;
  t = std::clamp(t, 0.f, 1.f);
  const float cx = ax + t * dx - px, cy = ay + t * dy - py;
  return cx * cx + cy * cy;
}

// Whether (px, py) is inside the convex quad or within tolerance of its sides.
bool hitsQuad(const float (&qx)[4], const float (&qy)[4], float px, float py, float tolerance) {
  // For a point inside a convex quad, the cross products with the sides never have both signs.
  // Testing only for a mixture makes the corners' direction of turn irrelevant, which a mirrored
  // mapping may reverse.
  bool positive = false, negative = false;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const float side = (qx[j] - qx[i]) * (py - qy[i]) - (qy[j] - qy[i]) * (px - qx[i]);
    if (side > 0.f) positive = true;
    if (side < 0.f) negative = true;
  }
  if (!(positive && negative)) return true;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    if (squaredDistanceToSegment(px, py, qx[i], qy[i], qx[j], qy[j]) <= tolerance * tolerance)
      return true;
  }
  return false;
}

}  // namespace

// k is a place in rowOrder, not a slot; the slot found there selects the node's corners.
bool GraphPicker::hitsNode(const LevelIndex::Row& row, unsigned int k, float x, float y) const {
  Coord q[4];
  index.nodes.corners(index.rowOrder[k], index.rowCentre(row, k), 0.f, 0.f, q);
  float qx[4], qy[4];
  for (int i = 0; i < 4; ++i) mapping.toWindow(q[i], qx[i], qy[i]);
  return hitsQuad(qx, qy, x, y, NODE_TOLERANCE);
}

bool GraphPicker::pickNode(float x, float y, unsigned int& id) const {
  unsigned int best = node::INVALID_ID;
  auto test = [&](const LevelIndex::Row& row, unsigned int k) {
    const unsigned int slot = index.rowOrder[k];
    if (best != node::INVALID_ID && slot < best) return;  // the last drawn is on top
    if (hitsNode(row, k, x, y)) best = slot;
  };
  if (!m.aligned) {
    for (const LevelIndex::Row& row : index.rows)
      for (unsigned int k = row.first; k < row.last; ++k) test(row, k);
  } else {
    // Undoes window = world * scale + offset: with sx 2 and tx 100, x 140 is world 20 and one
    // pixel of tolerance is 0.5.
    const double wx = (x - m.tx) / m.sx, wy = (y - m.ty) / m.sy;
    const double tw = NODE_TOLERANCE / m.sx, th = NODE_TOLERANCE / m.sy;
    const std::vector<float>& rowX = index.rowX;
    // Rows are in order of y. The search starts at the lowest row that could reach the point given
    // the largest reach of all, and stops above the highest such row; each row's own reach then
    // filters further.
    for (auto row = index.firstRowFrom(wy - index.maxReachH - th);
         row != index.rows.end() && double(row->y) <= wy + index.maxReachH + th; ++row) {
      if (std::fabs(double(row->y) - wy) > row->reachH + th) continue;
      // The places of a row are in order of x, so the row's widest reach bounds the run of
      // candidates on both sides.
      for (unsigned int k = index.firstInRow(*row, float(wx - row->reachW - tw));
           k < row->last && double(rowX[k]) <= wx + row->reachW + tw; ++k)
        test(*row, k);
    }
  }
  if (best == node::INVALID_ID) return false;
  id = index.nodes.ids.idOf(best);
  return true;
}

bool GraphPicker::nearSegment(const Coord& a, const Coord& b, float x, float y) const {
  float ax, ay, bx, by;
  mapping.toWindow(a, ax, ay);
  mapping.toWindow(b, bx, by);
  return squaredDistanceToSegment(x, y, ax, ay, bx, by) <= EDGE_TOLERANCE * EDGE_TOLERANCE;
}

// Follows the edge from its source through its bends to its target. The bends of edge i end where
// those of i + 1 begin, so bendFirst needs one entry more than there are edges; without bends one
// straight segment is tested.
bool GraphPicker::nearBentEdge(unsigned int i, float x, float y) const {
  const EdgeArrays& edges = index.edges;
  const std::vector<Coord>& centre = index.nodes.centre;
  Coord previous = centre[edges.from(i)];
  for (unsigned int b = edges.bendFirst[i]; b < edges.bendFirst[i + 1]; ++b) {
    if (nearSegment(previous, edges.bendPoints[b], x, y)) return true;
    previous = edges.bendPoints[b];
  }
  return nearSegment(previous, centre[edges.to(i)], x, y);
}

bool GraphPicker::pickEdge(float x, float y, unsigned int& id) const {
  unsigned int best = node::INVALID_ID;
  // The last drawn is on top.
  auto testStraight = [&](const LevelIndex::Band& band, unsigned int k) {
    const unsigned int i = index.bandOrder[k];
    if (best != node::INVALID_ID && i < best) return;
    Coord low, high;
    index.bandEnds(band, k, low, high);
    if (nearSegment(low, high, x, y)) best = i;
  };
  if (!m.aligned) {
    for (const LevelIndex::Band& band : index.bands)
      for (unsigned int k = band.first; k < band.last; ++k) testStraight(band, k);
  } else {
    const double wx = (x - m.tx) / m.sx, wy = (y - m.ty) / m.sy;
    // One pixel wider than the final test, 4 instead of 3, so that rounding in the search does not
    // lose an edge at the limit.
    const double tw = (EDGE_TOLERANCE + 1.f) / m.sx, th = (EDGE_TOLERANCE + 1.f) / m.sy;
    const double x0 = wx - tw, x1 = wx + tw;
    // Bands are ordered by their low end, and one starting up to maxBandSpan below the point may
    // still reach it.
    for (auto band = index.firstBandFrom(wy - th - index.maxBandSpan);
         band != index.bands.end() && double(band->low) <= wy + th; ++band) {
      const LevelIndex::Crossing crossing = index.crossing(*band, x0, x1, wy - th, wy + th);
      // In a monotone band the whole range is taken as candidates; in others each edge is first
      // checked against the x interval.
      for (unsigned int k = crossing.first; k < crossing.end; ++k)
        if (band->monotone || index.crosses(crossing, k, x0, x1)) testStraight(*band, k);
    }
  }
  // Loose edges are in no band, so each is tested whatever the camera, competing by the same
  // drawing order with the straight ones found above.
  for (unsigned int i : index.edges.loose)
    if ((best == node::INVALID_ID || i >= best) && nearBentEdge(i, x, y)) best = i;
  if (best == node::INVALID_ID) return false;
  id = index.edges.ids.idOf(best);
  return true;
}

}  // namespace vornis
