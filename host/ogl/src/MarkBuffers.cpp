/*
 * Turns a frame, which lists what to draw by its places in the level index, into arrays of quads
 * (four corners each) and lines (two ends each). fill empties the arrays and refills them, edges
 * first, then the nodes by slot or by row; both node paths share fillNode, and the row path also
 * joins tiny marks. Output is in world coordinates, so sizes meant in pixels are divided by the
 * mapping's scales. Tiny marks of the usual fill wait in markSpans as pixel ranges until
 * mergeMarks makes quads of them. Colours are appended along with their vertices to keep the
 * arrays in step; markQuads share markColour instead.
 */
#include "MarkBuffers.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace vornis {

void MarkBuffers::fill(const Frame& frame, const LevelIndex& index, const AxisMapping& m,
                       bool elbows) {
  areaQuads.clear();
  areaColors.clear();
  lines.clear();
  lineColors.clear();
  // The edge arrays are emptied in either case, so a frame without edges keeps none from the
  // previous fill.
  if (frame.withEdges) fillEdges(frame, index, elbows);
  fillQuads.clear();
  fillColors.clear();
  markQuads.clear();
  borderQuads.clear();
  borderColors.clear();
  ringQuads.clear();
  ringColors.clear();
  markColour = index.nodes.usualFill;
  // The mark's half size in world units: at 0.5 pixels per unit it is twice MARK_HALF_PIXELS.
  // Without an aligned mapping it is zero.
  const float markW = m.aligned ? float(MARK_HALF_PIXELS / m.sx) : 0.f;
  const float markH = m.aligned ? float(MARK_HALF_PIXELS / m.sy) : 0.f;
  if (frame.bySlot)
    fillNodesBySlot(frame, index, markW, markH);
  else
    fillNodesByRow(frame, index, m, markW, markH);
}

// Two area quads and three lines are 8 / 4 + 6 / 2 = 5 primitives.
std::size_t MarkBuffers::primitiveCount() const {
  return (areaQuads.size() + markQuads.size() + fillQuads.size() + borderQuads.size() +
          ringQuads.size()) /
             4 +
         lines.size() / 2;
}

void MarkBuffers::line(const Coord& a, const Coord& b, const Color& c) {
  lines.push_back(a);
  lines.push_back(b);
  lineColors.append(c, 2);
}

// --- Edges -------------------------------------------------------------------

void MarkBuffers::fillEdges(const Frame& frame, const LevelIndex& index, bool elbows) {
  // Two vertices a line: an edge takes one line or two with an elbow, a run at most four, a stroke
  // one. Ten elbowed edges and one run reserve 2 * (20 + 4) = 48. Loose edges are not counted and
  // may make the array grow.
  lines.reserve(
      2 * ((elbows ? 2 : 1) * frame.edges.size() + 4 * frame.runs.size() + frame.strokes.size()));
  // Runs on through all bands: each span gives only its end, so the spans must follow the order of
  // frame.edges.
  unsigned int k = 0;
  for (const Frame::Span& s : frame.edgeBands) {
    const LevelIndex::Band& band = index.bands[s.group];
    for (; k < s.end; ++k) {
      Coord low, high;
      index.bandEnds(band, frame.edges[k], low, high);
      // frame.edges holds places in the band order, while colours are kept by edge, hence the step
      // through bandOrder.
      const Color& c = index.edges.colour[index.bandOrder[frame.edges[k]]];
      if (!elbows) {
        line(low, high, c);
        continue;
      }
      // Level with the upper end and straight above the lower: from (5, 10) to (2, 0) the line
      // turns at (2, 10).
      const Coord corner(low.x, high.y, high.z);
      line(high, corner, c);
      line(corner, low, c);
    }
  }
  for (const Frame::Run& run : frame.runs) fillRun(run, index);
  for (const Frame::Stroke& stroke : frame.strokes)
    line(Coord(stroke.left, stroke.y, index.nodes.flatZ),
         Coord(stroke.right, stroke.y, index.nodes.flatZ), index.edges.colour.uniform());
  fillLooseEdges(index);
}

// A run: the area between its first and last edge, and its outline; in a
// band within one pixel row, a stroke across that row's pixel centres.
void MarkBuffers::fillRun(const Frame::Run& run, const LevelIndex& index) {
  const LevelIndex::Band& band = index.bands[run.band];
  const Color& c = index.edges.colour[index.bandOrder[run.first]];
  Coord lowFirst, highFirst, lowLast, highLast;
  index.bandEnds(band, run.first, lowFirst, highFirst);
  // A stroke needs only the first edge's z and colour, so the last edge is not looked up.
  if (run.y != NO_STROKE) {
    line(Coord(run.left, run.y, lowFirst.z), Coord(run.right, run.y, lowFirst.z), c);
    return;
  }
  index.bandEnds(band, run.last, lowLast, highLast);
  // The corners go round the outline, along the low side and back along the high side; another
  // order would make the quad cross itself.
  areaQuads.push_back(lowFirst);
  areaQuads.push_back(lowLast);
  areaQuads.push_back(highLast);
  areaQuads.push_back(highFirst);
  areaColors.append(c, 4);
  line(lowFirst, highFirst, c);
  line(lowLast, highLast, c);
  // Where the two edges share an end the area is a triangle, and this side would be a line of no
  // length.
  if (!(lowFirst == lowLast)) line(lowFirst, lowLast, c);
  if (!(highFirst == highLast)) line(highFirst, highLast, c);
}

void MarkBuffers::fillLooseEdges(const LevelIndex& index) {
  const EdgeArrays& edges = index.edges;
  const std::vector<Coord>& centre = index.nodes.centre;
  for (unsigned int i : edges.loose) {
    Coord previous = centre[edges.from(i)];
    const Color& c = edges.colour[i];
    // An edge with n bends gives n + 1 lines. With bendFirst {0, 0, 2}, edge 0 has no bends and
    // edge 1 has bend points 0 and 1.
    for (unsigned int b = edges.bendFirst[i]; b < edges.bendFirst[i + 1]; ++b) {
      line(previous, edges.bendPoints[b], c);
      previous = edges.bendPoints[b];
    }
    line(previous, centre[edges.to(i)], c);
  }
}

// --- Nodes -------------------------------------------------------------------

// In drawing order; the centres by slot, from the rows where not kept.
void MarkBuffers::fillNodesBySlot(const Frame& frame, const LevelIndex& index, float markW,
                                  float markH) {
  const NodeArrays& nodes = index.nodes;
  std::vector<Coord> fromRows;
  if (nodes.centre.empty()) {
    fromRows.resize(nodes.count);
    for (const LevelIndex::Row& row : index.rows)
      for (unsigned int k = row.first; k < row.last; ++k)
        fromRows[index.rowOrder[k]] = Coord(index.rowX[k], row.y, nodes.flatZ);
  }
  const std::vector<Coord>& centres = nodes.centre.empty() ? fromRows : nodes.centre;
  // fillNode judges tiny by this default mapping here, not by the view's scale.
  const AxisMapping none;
  for (unsigned int slot : frame.nodes) fillNode(nodes, slot, centres[slot], none, markW, markH);
  // This path gathers no marks, so spans from an earlier fill must not stay behind.
  markSpans.clear();
}

void MarkBuffers::close(OpenRectangle& r) {
  // Lets callers close without checking whether a rectangle is open.
  if (!r.open) return;
  fillQuads.push_back(Coord(r.left, r.bottom, r.z));
  fillQuads.push_back(Coord(r.right, r.bottom, r.z));
  fillQuads.push_back(Coord(r.right, r.top, r.z));
  fillQuads.push_back(Coord(r.left, r.top, r.z));
  fillColors.append(r.colour, 4);
  r.open = false;
}

// By row: large, turned, translucent or ringed nodes one by one; flat tiny
// marks of the usual fill as the pixels each covers, merged across rows
// (levels less than a pixel apart share their pixel rows) and drawn under
// all others; other tiny marks that touch in a row as one rectangle.
void MarkBuffers::fillNodesByRow(const Frame& frame, const LevelIndex& index, const AxisMapping& m,
                                 float markW, float markH) {
  const NodeArrays& nodes = index.nodes;
  // The frame's own spans come first, so that they merge with those gathered below.
  markSpans.assign(frame.markSpans.begin(), frame.markSpans.end());
  // Merged marks share one z and one colour, so the drawing must be flat. The colour must be
  // opaque, since overlapping translucent marks would look different once merged.
  const bool gather = nodes.flat && nodes.usualFill.a == 255;
  OpenRectangle r;
  unsigned int k = 0;
  for (const Frame::Span& s : frame.nodeRows) {
    const LevelIndex::Row& row = index.rows[s.group];
    close(r);
    for (; k < s.end; ++k) {
      const unsigned int place = frame.nodes[k], slot = index.rowOrder[place];
      const Coord centre = index.rowCentre(row, place);
      float w, h;
      nodes.halfSize(slot, w, h);
      // The longer side in pixels: half sizes 0.5 and 0.25 at scale 2 give 2 * max(1, 0.5) = 2.
      const bool tiny = 2.0 * std::max(w * m.sx, h * m.sy) < TINY_NODE_PIXELS;
      const Color& c = nodes.markColour(slot);
      if (!tiny || nodes.isTurned(slot) || c.a != 255 || nodes.isRinged(slot)) {
        // Closing first puts the rectangle ahead of this node in fillQuads and so keeps the row's
        // order.
        close(r);
        fillNode(nodes, slot, centre, m, markW, markH);
        continue;
      }
      if (gather && c == nodes.usualFill) {
        // The open rectangle may stay open, as gathered marks go to an array of their own.
        gatherMark(centre, w, h, m);
        continue;
      }
      const float hw = std::max(w, markW), hh = std::max(h, markH);
      // Joins only marks of the same colour, height and z that leave no gap: a rectangle ending at
      // 3 takes a mark centred at 5 with half width 2, and then ends at 7.
      if (r.open && c == r.colour && centre.x - hw <= r.right && centre.y - hh == r.bottom &&
          centre.y + hh == r.top && centre.z == r.z) {
        r.right = std::max(r.right, centre.x + hw);
        continue;
      }
      close(r);
      r = OpenRectangle{true, centre.x - hw, centre.x + hw, centre.y - hh, centre.y + hh, centre.z,
                        c};
    }
  }
  // The last rectangle has no later node to close it.
  close(r);
  mergeMarks(m, nodes.flatZ);
}

void MarkBuffers::fillNode(const NodeArrays& nodes, unsigned int slot, const Coord& centre,
                           const AxisMapping& m, float markW, float markH) {
  float w, h;
  nodes.halfSize(slot, w, h);
  const bool tiny = m.aligned && 2.0 * std::max(w * m.sx, h * m.sy) < TINY_NODE_PIXELS;
  Coord q[4];
  nodes.corners(slot, centre, markW, markH, q);
  fillQuads.insert(fillQuads.end(), q, q + 4);
  if (!tiny) {
    fillColors.append(nodes.fill[slot], 4);
    borderQuads.insert(borderQuads.end(), q, q + 4);
    borderColors.append(nodes.border[slot], 4);
    return;
  }
  fillColors.append(nodes.markColour(slot), 4);
  // A border unlike the graph's usual one (a highlight) rings the mark, so
  // that it is seen at any zoom.
  if (nodes.isRinged(slot)) {
    Coord ring[4];
    // The ring's half size is two pixels larger on each axis: at 4 pixels per unit that adds 0.5.
    nodes.corners(slot, centre, markW + float(2.0 / m.sx), markH + float(2.0 / m.sy), ring);
    ringQuads.insert(ringQuads.end(), ring, ring + 4);
    ringColors.append(nodes.border[slot], 4);
  }
}

// One span of the pixels the mark covers (its box at least 3 pixels wide
// and high), joined to the last span where that one has the same rows and
// touches it.
void MarkBuffers::gatherMark(const Coord& centre, float w, float h, const AxisMapping& m) {
  const MarkSpan span =
      markPixels(centre.x * m.sx + m.tx, centre.y * m.sy + m.ty,
                 std::max(w * m.sx, MARK_HALF_PIXELS), std::max(h * m.sy, MARK_HALF_PIXELS));
  if (!markSpans.empty()) {
    MarkSpan& last = markSpans.back();
    // Columns are inclusive, so 4 to 6 and 7 to 9 touch. Both sides are tested because a span from
    // another row may lie left of the last one.
    if (last.rowLow == span.rowLow && last.rowHigh == span.rowHigh &&
        span.first <= last.last + 1.0 && span.last >= last.first - 1.0) {
      last.first = std::min(last.first, span.first);
      last.last = std::max(last.last, span.last);
      return;
    }
  }
  markSpans.push_back(span);
}

// The pixels drawn are the marks' own.
void MarkBuffers::mergeMarks(const AxisMapping& m, float z) {
  // Brings spans of the same pixel rows together by first column, so that one forward pass can
  // merge them.
  std::sort(markSpans.begin(), markSpans.end(), [](const MarkSpan& a, const MarkSpan& b) {
    return std::tie(a.rowLow, a.rowHigh, a.first) < std::tie(b.rowLow, b.rowHigh, b.first);
  });
  // Undoes the scale and shift that gatherMark applied.
  auto world = [&](double column, double pixelRow) {
    return Coord(float((column - m.tx) / m.sx), float((pixelRow - m.ty) / m.sy), z);
  };
  for (std::size_t i = 0; i < markSpans.size();) {
    const MarkSpan& span = markSpans[i];
    double last = span.last;
    std::size_t j = i + 1;
    for (; j < markSpans.size(); ++j) {
      const MarkSpan& next = markSpans[j];
      if (next.rowLow != span.rowLow || next.rowHigh != span.rowHigh || next.first > last + 1.0)
        break;
      // A later span may end inside an earlier one, hence the maximum. Spans 0 to 2, 2 to 5 and 7
      // to 9 become 0 to 5 and 7 to 9, as 7 is more than 5 + 1.
      last = std::max(last, next.last);
    }
    markQuads.push_back(world(span.first, span.rowLow));
    // The last column and row are covered too, so their far edges lie one further: columns 0 to 5
    // reach from 0 to 6.
    markQuads.push_back(world(last + 1.0, span.rowLow));
    markQuads.push_back(world(last + 1.0, span.rowHigh + 1.0));
    markQuads.push_back(world(span.first, span.rowHigh + 1.0));
    i = j;
  }
}

}  // namespace vornis
