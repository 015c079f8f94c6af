#include "DepthBarSlots.h"

#include <algorithm>

namespace vornis {

DepthBarSlots::DepthBarSlots(int width, int levelCount, int centreLevel)
    : levels(std::max(1, levelCount)), lo(0), hi(levels - 1) {
  int digits = 1;
  for (int last = levels - 1; last >= 10; last /= 10) ++digits;
  const int slotPixels = std::max(MIN_SLOT_PIXELS, DIGIT_PIXELS * digits);
  const int most = std::max(FEWEST_SLOTS, std::max(0, width) / slotPixels);
  if (levels <= most) return;
  const int centre = std::min(std::max(centreLevel, 0), levels - 1);
  lo = hi = centre;
  // Grow the window one level at a time, above the centre first, while the
  // boxes fit; a side that reached its end leaves the room to the other.
  bool grew = true;
  while (grew) {
    grew = false;
    if (lo > 0 && slotsFor(lo - 1, hi) <= most) --lo, grew = true;
    if (hi < levels - 1 && slotsFor(lo, hi + 1) <= most) ++hi, grew = true;
  }
}

int DepthBarSlots::slotsFor(int low, int high) const {
  const int before = low == 0 ? 0 : low == 1 ? 1 : 2;
  const int after = high == levels - 1 ? 0 : high == levels - 2 ? 1 : 2;
  return before + (high - low + 1) + after;
}

int DepthBarSlots::leading() const {
  return lo == 0 ? 0 : lo == 1 ? 1 : 2;
}

int DepthBarSlots::count() const {
  return slotsFor(lo, hi);
}

int DepthBarSlots::firstLevel(int slot) const {
  if (slot < 0 || slot >= count()) return ELIDED;
  const int before = leading();
  if (slot < before) return slot == 0 ? 0 : 1;  // the root, then the run 1 .. lo - 1
  const int inWindow = slot - before;
  if (inWindow <= hi - lo) return lo + inWindow;
  // After the window: the run hi + 1 .. levels - 2, then the last level.
  return slot == count() - 1 ? levels - 1 : hi + 1;
}

int DepthBarSlots::lastLevel(int slot) const {
  if (slot < 0 || slot >= count()) return ELIDED;
  const int before = leading();
  if (slot < before) return slot == 0 ? 0 : lo - 1;
  const int inWindow = slot - before;
  if (inWindow <= hi - lo) return lo + inWindow;
  return slot == count() - 1 ? levels - 1 : levels - 2;
}

int DepthBarSlots::level(int slot) const {
  const int first = firstLevel(slot);
  return first == lastLevel(slot) ? first : ELIDED;
}

int DepthBarSlots::slotOf(int l) const {
  if (l < 0 || l >= levels) return -1;
  const int before = leading();
  if (l >= lo && l <= hi) return before + (l - lo);
  if (l == 0) return 0;
  if (l == levels - 1) return count() - 1;
  return -1;
}

}  // namespace vornis
