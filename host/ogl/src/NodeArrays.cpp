#include "NodeArrays.h"

#include <algorithm>
#include <cmath>

namespace vornis {

void NodeArrays::clear() {
  count = 0;
  centre.clear();
  half.clear();
  uniformHalf[0] = uniformHalf[1] = 0.5f;
  rotation.clear();
  fill.clear();
  border.clear();
  flat = true;
  flatZ = 0.f;
  ids.clear();
  weight.clear();
  isParent.clear();
  maxExtent = 0.f;
  maxThickness = 0.f;
}

std::size_t NodeArrays::memoryBytes() const {
  auto bytes = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return bytes(centre) + bytes(half) + bytes(rotation) + fill.memoryBytes() + border.memoryBytes() +
         ids.memoryBytes() + bytes(weight) + isParent.capacity() / 8;
}

void NodeArrays::reach(unsigned int slot, float& w, float& h) const {
  float hw, hh;
  halfSize(slot, hw, hh);
  if (rotation.empty() || rotation[slot] == 0.f) {
    w = hw;
    h = hh;
    return;
  }
  double r = rotation[slot] * M_PI / 180.0;
  float c = float(std::fabs(std::cos(r))), s = float(std::fabs(std::sin(r)));
  w = c * hw + s * hh;
  h = s * hw + c * hh;
}

void NodeArrays::corners(unsigned int slot, const Coord& p, float minHalfW, float minHalfH,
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

}  // namespace vornis
