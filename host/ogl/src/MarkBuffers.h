#pragma once
// The vertex arrays of one frame's marks, filled from the collected frame
// and handed to GL in one draw call per kind: run areas, lines (edges, run
// outlines, strokes), rings of highlighted tiny marks, gathered tiny marks
// of the usual fill (one rectangle on the pixel grid per span, under the
// other marks), fills, and borders.
//
// Cost per frame: linear in the frame's marks; capacities are kept.
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <vornis/internal/WindowMapping.h>
#include <cstddef>
#include <vector>
#include "UniformColors.h"

#include "Frame.h"
#include "LevelIndex.h"

namespace vornis {

class GlGraphRenderingParameters;

class MarkBuffers {
 public:
  /// Fills the arrays with the marks of frame (as collected from index
  /// through m; m.aligned false when everything was collected); with
  /// elbows, each band edge as two lines, across at its upper end's height
  /// and down to its lower end.
  void fill(const Frame& frame, const LevelIndex& index, const AxisMapping& m, bool elbows = false);
  /// Draws them with the current GL matrices, as parameters say (line
  /// width, borders); saves and restores the GL state it changes.
  void submit(const GlGraphRenderingParameters& parameters) const;
  /// Primitives (quads and lines) the arrays hold.
  std::size_t primitiveCount() const;

  // The arrays, 4 vertices a quad and 2 a line, in drawing order of kinds.
  const std::vector<Coord>& areas() const { return areaQuads; }
  const std::vector<Coord>& lineVertices() const { return lines; }
  const std::vector<Coord>& rings() const { return ringQuads; }
  /// Tiny marks of the usual fill, on the pixel grid, in marksColour().
  const std::vector<Coord>& marks() const { return markQuads; }
  const Color& marksColour() const { return markColour; }
  const std::vector<Coord>& fills() const { return fillQuads; }
  const UniformColors& fillColours() const { return fillColors; }
  const std::vector<Coord>& borders() const { return borderQuads; }

 private:
  void fillEdges(const Frame& frame, const LevelIndex& index, bool elbows);
  void fillRun(const Frame::Run& run, const LevelIndex& index);
  void fillLooseEdges(const LevelIndex& index);
  void fillNodesBySlot(const Frame& frame, const LevelIndex& index, float markW, float markH);
  void fillNodesByRow(const Frame& frame, const LevelIndex& index, const AxisMapping& m,
                      float markW, float markH);
  /// One node's marks: its fill and border, or if tiny one mark (and a ring).
  void fillNode(const NodeArrays& nodes, unsigned int slot, const Coord& centre,
                const AxisMapping& m, float markW, float markH);
  /// A tiny mark of the usual fill, as the pixels it covers.
  void gatherMark(const Coord& centre, float halfW, float halfH, const AxisMapping& m);
  /// The gathered spans by rows and columns, those of the same rows that
  /// touch merged, each a rectangle on the pixel grid at z.
  void mergeMarks(const AxisMapping& m, float z);
  void line(const Coord& a, const Coord& b, const Color& c);

  /// Touching tiny marks of one opaque colour in a row, gathered into one
  /// rectangle [left, right] x [bottom, top] at z.
  struct OpenRectangle {
    bool open = false;
    float left = 0.f, right = 0.f, bottom = 0.f, top = 0.f, z = 0.f;
    Color colour;
  };
  void close(OpenRectangle& r);

  std::vector<Coord> areaQuads, lines, markQuads, fillQuads, borderQuads, ringQuads;
  UniformColors areaColors, lineColors, fillColors, borderColors, ringColors;
  Color markColour;  // of markQuads: the usual fill
  std::vector<MarkSpan> markSpans;
};

}  // namespace vornis
