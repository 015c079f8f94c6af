#include "AdjacencyPool.h"

#include <algorithm>

namespace vornis {

namespace {
constexpr unsigned int NONE = 0xffffffffu;
constexpr unsigned int MIN_BLOCK = 4;

// The size class that a request for capacity entries is served from: a
// block of class c holds at least 2^c entries.
unsigned int classFor(unsigned int capacity) {
  unsigned int bits = 0;
  while ((1u << bits) < capacity) ++bits;
  return bits;
}

// The class a block of capacity entries goes back to: bulk builds carve
// blocks of exact sizes, which may serve requests up to the largest power
// of two they hold.
unsigned int classOf(unsigned int capacity) {
  unsigned int bits = 0;
  while ((2u << bits) <= capacity) ++bits;
  return bits;
}

unsigned int blockFor(unsigned int total) {
  unsigned int capacity = MIN_BLOCK;
  while (capacity < total) capacity *= 2;
  return capacity;
}
}  // namespace

unsigned int AdjacencyPool::allocate(unsigned int capacity) {
  unsigned int cls = classFor(capacity);
  if (cls < freeHeads.size() && freeHeads[cls] != NONE) {
    unsigned int offset = freeHeads[cls];
    freeHeads[cls] = pool[offset].edge;
    return offset;
  }
  unsigned int offset = static_cast<unsigned int>(pool.size());
  pool.resize(pool.size() + capacity);
  return offset;
}

void AdjacencyPool::release(unsigned int offset, unsigned int capacity) {
  unsigned int cls = classOf(capacity);
  if (cls >= freeHeads.size()) freeHeads.resize(cls + 1, NONE);
  pool[offset].edge = freeHeads[cls];
  freeHeads[cls] = offset;
}

void AdjacencyPool::moveToBlock(AdjacencyList& l, unsigned int capacity) {
  placeInBlock(l, allocate(capacity), capacity);  // allocate may move the pool: copy after
}

void AdjacencyPool::placeInBlock(AdjacencyList& l, unsigned int offset, unsigned int capacity) {
  unsigned int n = l.count();
  if (l.pooled()) {
    std::copy(pool.begin() + l.slot.edge, pool.begin() + l.slot.edge + n, pool.begin() + offset);
    release(l.slot.edge, l.slot.node);
  } else if (n == 1) {
    pool[offset] = l.slot;
  }
  l.slot = AdjEntry{offset, capacity};
  l.meta = n | AdjacencyList::POOLED;
}

void AdjacencyPool::pushSlow(AdjacencyList& l, AdjEntry e) {
  unsigned int n = l.count();
  if (!l.pooled()) {
    if (n == 0) {
      l.slot = e;
      l.meta = 1;
      return;
    }
    moveToBlock(l, MIN_BLOCK);
  } else if (n == l.slot.node) {
    moveToBlock(l, l.slot.node * 2);
  }
  pool[l.slot.edge + n] = e;
  l.meta = (n + 1) | AdjacencyList::POOLED;
}

void AdjacencyPool::reserve(AdjacencyList& l, unsigned int total) {
  if (total < 2) return;
  if (l.pooled() && l.slot.node >= total) return;
  moveToBlock(l, blockFor(total));
}

void AdjacencyPool::reserveMany(std::vector<AdjacencyList>& lists,
                                const std::vector<unsigned int>& extra) {
  // A list that grows gets a block of exactly its new size: a bulk build
  // (a tree loaded at once) then costs one entry per edge, not up to two.
  std::size_t grow = 0;
  const std::size_t n = lists.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!extra[i]) continue;
    const AdjacencyList& l = lists[i];
    unsigned int total = l.count() + extra[i];
    if (total >= 2 && !(l.pooled() && l.slot.node >= total)) grow += total;
  }
  if (grow == 0) return;
  std::size_t next = pool.size();
  pool.resize(pool.size() + grow);
  for (std::size_t i = 0; i < n; ++i) {
    if (!extra[i]) continue;
    AdjacencyList& l = lists[i];
    unsigned int total = l.count() + extra[i];
    if (total < 2 || (l.pooled() && l.slot.node >= total)) continue;
    placeInBlock(l, static_cast<unsigned int>(next), total);
    next += total;
  }
}

void AdjacencyPool::erase(AdjacencyList& l, unsigned int index) {
  unsigned int n = l.count();
  if (index >= n) return;
  AdjEntry* entries = data(l);
  std::copy(entries + index + 1, entries + n, entries + index);
  --n;
  if (l.pooled() && n <= 1) {
    AdjEntry kept = n == 1 ? entries[0] : AdjEntry{0, 0};
    release(l.slot.edge, l.slot.node);
    l.slot = kept;
    l.meta = n;
    return;
  }
  l.meta = n | (l.meta & AdjacencyList::POOLED);
}

}  // namespace vornis
