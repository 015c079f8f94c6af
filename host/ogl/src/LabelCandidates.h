#pragma once
// The label candidates of a frame: per row in view, the nodes a label could
// be read on (a line of the smallest size inside the node or between its
// neighbours), at least a smallest label apart, handed to the scene's label
// board, which places them. Over the frame's cap, the heaviest nodes (the
// largest subtrees) are kept.
//
// Cost per frame: logarithmic in the index plus the candidates (a row is
// walked by galloping to the next candidate, not node by node).
#include <vornis/GlLabelBoard.h>
#include <vornis/internal/WindowMapping.h>
#include <cstddef>
#include <vector>

#include "LevelIndex.h"

namespace vornis {

class GlGraphInputData;
class GlGraphRenderingParameters;

class LabelCandidates {
 public:
  /// The candidates of index's nodes in view through m, the texts from
  /// data's label property: a smallest label apart along a row, or (for an
  /// overlay, whose labels may stack on further lines) a pixel apart. Valid
  /// until the next call. minPixels is the smallest readable size in
  /// window pixels (the board's, more on a high-density screen).
  const std::vector<GlLabelBoard::Candidate>& collect(const LevelIndex& index,
                                                      const GlGraphInputData& data,
                                                      const GlGraphRenderingParameters& parameters,
                                                      const AxisMapping& m, bool overlay,
                                                      int minPixels = GlLabelBoard::MIN_PIXELS);
  /// Collects the candidates for board's phase and hands them over to it;
  /// returns how many.
  int submit(const LevelIndex& index, const GlGraphInputData& data,
             const GlGraphRenderingParameters& parameters, const AxisMapping& m,
             GlLabelBoard& board);

 private:
  /// Free pixels under row r: to the next row down, or to the window's edge.
  static double roomBelow(const LevelIndex& index, std::size_t r, const AxisMapping& m);
  /// Free pixels over row r: to the next row up, or to the window's edge.
  static double roomAbove(const LevelIndex& index, std::size_t r, const AxisMapping& m);
  /// Free pixels under (side -1) or over (+1) row r where window pixels
  /// [left, right] are: to the nearest row that has a node there (its
  /// extent included), or to the window's edge; at least the row's room.
  static double roomWithin(const LevelIndex& index, std::size_t r, const AxisMapping& m, int side,
                           double left, double right);
  struct Frame;
  void collectRow(const Frame& frame, std::size_t r);
  void consider(const Frame& frame, std::size_t r, unsigned int k, double below, double above);
  /// Keeps the cap heaviest of the candidates.
  void keepHeaviest(std::size_t cap);

  std::vector<GlLabelBoard::Candidate> scratch;
};

}  // namespace vornis
