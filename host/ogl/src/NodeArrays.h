#pragma once
// What the renderer keeps of each drawn node, in drawing order ("slots"):
// plain arrays, each stored only where its values vary.
#include <vornis/BoundingBox.h>
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>
#include "UniformColors.h"

#include "IdIndex.h"

namespace vornis {

struct NodeArrays {
  unsigned int count = 0;
  /// Centres by slot; kept after the build only where the rows do not give
  /// them (bent edges, a drawing not at one z).
  std::vector<Coord> centre;
  /// Half width and height, 2 per node; empty while every node has uniformHalf.
  std::vector<float> half;
  float uniformHalf[2] = {0.5f, 0.5f};
  /// Degrees; empty while none is turned.
  std::vector<float> rotation;
  UniformColors fill, border;
  /// Every centre at z = flatZ: marks need no centre lookup.
  bool flat = true;
  float flatZ = 0.f;
  IdIndex ids;
  std::vector<float> weight;        // subtree size in this graph, for label priority
  std::vector<bool> isParent;       // has children here: labelled above
  Color usualBorder{0, 0, 0, 255};  // the most frequent border colour
  Color usualFill{0, 0, 0, 0};      // the most frequent fill colour
  float maxExtent = 0.f;            // largest width or height
  float maxThickness = 0.f;         // largest smaller side (width or height)

  void clear();
  std::size_t memoryBytes() const;

  void halfSize(unsigned int slot, float& w, float& h) const {
    if (half.empty()) {
      w = uniformHalf[0];
      h = uniformHalf[1];
    } else {
      w = half[2 * std::size_t(slot)];
      h = half[2 * std::size_t(slot) + 1];
    }
  }
  bool isTurned(unsigned int slot) const { return !rotation.empty() && rotation[slot] != 0.f; }
  /// Half extents of the node's box as turned, along x and y.
  void reach(unsigned int slot, float& w, float& h) const {
    float hw, hh;
    halfSize(slot, hw, hh);
    if (!isTurned(slot)) {
      w = hw;
      h = hh;
      return;
    }
    const double r = rotation[slot] * M_PI / 180.0;
    const float c = float(std::fabs(std::cos(r))), s = float(std::fabs(std::sin(r)));
    w = c * hw + s * hh;
    h = s * hw + c * hh;
  }
  /// The corners of the node's box about centre, at least minHalfW wide and
  /// minHalfH high (each half), turned by its rotation.
  void corners(unsigned int slot, const Coord& p, float minHalfW, float minHalfH,
               Coord (&out)[4]) const {
    float halfW, halfH;
    halfSize(slot, halfW, halfH);
    halfW = std::max(halfW, minHalfW);
    halfH = std::max(halfH, minHalfH);
    float c = 1.f, s = 0.f;
    if (isTurned(slot)) {
      c = float(std::cos(rotation[slot] * M_PI / 180.0));
      s = float(std::sin(rotation[slot] * M_PI / 180.0));
    }
    const float k[4][2] = {{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    for (int i = 0; i < 4; ++i)
      out[i] = Coord(p.x + k[i][0] * c - k[i][1] * s, p.y + k[i][0] * s + k[i][1] * c, p.z);
  }
  /// The colour of the node as one tiny mark: the fill, or the border where
  /// the fill is see-through.
  const Color& markColour(unsigned int slot) const {
    return fill[slot].a == 0 ? border[slot] : fill[slot];
  }
  /// A border unlike the graph's usual one (a highlight), which rings a tiny mark.
  bool isRinged(unsigned int slot) const {
    return !(border[slot] == usualBorder) && border[slot].a > 0;
  }
};

}  // namespace vornis
