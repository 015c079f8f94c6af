/*
 * Hands out and recycles blocks of one growing vector for the edge lists that do not fit in their
 * own record. A list that grows gets its new block and its entries are copied before the old block
 * is released, because a release overwrites the first entry with the free-list link. Lists that
 * shrink to one entry leave the pool where they can. Allocating or carving may move the vector, so
 * offsets stay valid but pointers into it do not.
 */
#include "AdjacencyPool.h"

#include <algorithm>

namespace vornis {

namespace {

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
  // Rounds down: an exact block of 6 goes to class 2 and later serves requests up to 4. Rounding
  // up would promise 8 entries where 6 exist.
  unsigned int bits = 0;
  while ((2u << bits) <= capacity) ++bits;
  return bits;
}
}  // namespace

unsigned int AdjacencyPool::allocate(unsigned int capacity) {
  unsigned int cls = classFor(capacity);
  // Only the exact class is tried; a larger free block is not split, the pool grows instead.
  if (cls < freeHeads.size() && freeHeads[cls] != NO_BLOCK) {
    unsigned int offset = freeHeads[cls];
    freeHeads[cls] = pool[offset].edge;
    return offset;
  }
  unsigned int offset = static_cast<unsigned int>(pool.size());
  pool.resize(pool.size() + capacity);
  return offset;
}

void AdjacencyPool::release(unsigned int offset, unsigned int capacity) {
  if (capacity == 0) return;
  unsigned int cls = classOf(capacity);
  if (cls >= freeHeads.size()) freeHeads.resize(cls + 1, NO_BLOCK);
  pool[offset].edge = freeHeads[cls];
  freeHeads[cls] = offset;
}

void AdjacencyPool::moveOut(OutList& l, unsigned int capacity, const EdgeEnds* ends) {
  unsigned int n = l.count();
  unsigned int offset = allocate(capacity);  // may move the pool: read l's entries after
  for (unsigned int k = 0; k < n; ++k) pool[std::size_t(offset) + k] = entry(l, ends, k);
  if (l.pooled()) release(l.first, blockCapacity(l));
  l.first = offset;
  l.meta = n | OutList::GROWN;
}

// Takes the pushes that the inline push() cannot: a range broken by a non-consecutive id, an exact
// block, which has no spare room, or a full grown one. Four entries in a block of 4 move to a
// block of 8.
void AdjacencyPool::pushSlow(OutList& l, AdjEntry e, const EdgeEnds* ends) {
  unsigned int n = l.count();
  moveOut(l, capacityFor(n + 1), ends);
  pool[std::size_t(l.first) + n] = e;
  l.meta = (n + 1) | OutList::GROWN;
}

unsigned int AdjacencyPool::newInBlock() {
  if (freeInBlock != NO_BLOCK) {
    unsigned int index = freeInBlock;
    freeInBlock = inBlocks[index].offset;
    return index;
  }
  inBlocks.push_back(InBlock{0, 0});
  return static_cast<unsigned int>(inBlocks.size() - 1);
}

void AdjacencyPool::pushSlow(InList& l, AdjEntry e) {
  if (l.single()) {
    unsigned int index = newInBlock();
    unsigned int offset = allocate(capacityFor(2));
    pool[offset] = AdjEntry{l.edge, l.node};
    pool[std::size_t(offset) + 1] = e;
    inBlocks[index] = InBlock{offset, 2};
    l.edge = node::INVALID_ID;
    l.node = index;
    return;
  }
  // This reference survives allocate(), which resizes the pool but not inBlocks.
  InBlock& b = inBlocks[l.node];
  unsigned int n = b.count;
  // Full at 4, 8, 16 and so on. After erasures a list of 4 in a block of 8 also counts as full and
  // moves, since the capacity is derived from the count alone.
  if (n == capacityFor(n)) {
    unsigned int offset = allocate(capacityFor(n + 1));
    std::copy(pool.begin() + b.offset, pool.begin() + b.offset + n, pool.begin() + offset);
    release(b.offset, capacityFor(n));
    b.offset = offset;
  }
  pool[std::size_t(b.offset) + n] = e;
  b.count = n + 1;
}

void AdjacencyPool::erase(OutList& l, unsigned int edgeId, const EdgeEnds* ends) {
  unsigned int n = l.count();
  if (n == 0) return;
  if (l.single()) {
    if (edgeId == l.first) l = OutList();
    return;
  }
  if (l.mode() == OutList::RANGE) {
    if (edgeId < l.first || edgeId >= l.first + n) return;
    // Dropping either end keeps the ids consecutive, so no entry is copied: 7, 8, 9 without 7
    // becomes first 8, count 2.
    if (edgeId == l.first || edgeId == l.first + n - 1) {
      if (edgeId == l.first) ++l.first;
      l.meta = n - 1;
      if (n - 1 == 1) l.setSingle(AdjEntry{l.first, ends[l.first].target});
      return;
    }
    moveOut(l, capacityFor(n), ends);  // a hole in the middle: copy the list out
  }
  // Taken only now, as moveOut() may have moved the pool.
  AdjEntry* p = pool.data() + l.first;
  unsigned int index = 0;
  while (index < n && p[index].edge != edgeId) ++index;
  if (index == n) return;
  std::copy(p + index + 1, p + n, p + index);
  if (n - 1 <= 1) {
    // A list of one entry is kept inline: the block goes back.
    unsigned int capacity = blockCapacity(l);
    // Copied out first, since release() writes its link over p[0].edge.
    AdjEntry kept = p[0];
    release(l.first, capacity);
    if (n - 1 == 1)
      l.setSingle(kept);
    else
      l = OutList();
    return;
  }
  l.meta = (n - 1) | l.mode();
}

void AdjacencyPool::erase(InList& l, unsigned int edgeId) {
  if (l.single()) {
    if (l.edge == edgeId) l = InList();
    return;
  }
  if (l.empty()) return;
  InBlock& b = inBlocks[l.node];
  AdjEntry* p = pool.data() + b.offset;
  unsigned int index = 0;
  while (index < b.count && p[index].edge != edgeId) ++index;
  if (index == b.count) return;
  std::copy(p + index + 1, p + b.count, p + index);
  if (--b.count > 1) return;
  // One entry left: inline again, and the block and its index go back.
  AdjEntry kept = p[0];
  release(b.offset, capacityFor(2));
  b.offset = freeInBlock;
  freeInBlock = l.node;
  l.edge = kept.edge;
  l.node = kept.node;
}

void AdjacencyPool::assign(OutList& l, const AdjEntry* entries, unsigned int count) {
  if (count == 0) {
    clear(l);
    return;
  }
  bool consecutive = true;
  for (unsigned int k = 1; k < count && consecutive; ++k)
    consecutive = entries[k].edge == entries[0].edge + k;
  if (count == 1 || consecutive) {
    if (l.pooled()) release(l.first, blockCapacity(l));
    if (count == 1) {
      l.setSingle(entries[0]);
    } else {
      l.first = entries[0].edge;
      l.meta = count;  // RANGE: the targets are read from the edge table
    }
    return;
  }
  if (!l.pooled() || blockCapacity(l) < count) {
    if (l.pooled()) release(l.first, blockCapacity(l));
    l.first = carve(count);
    l.meta = count | OutList::EXACT;
  } else {
    // The mode stays, so an exact block of 10 given 6 entries counts as 6 from now on and goes
    // back as class 2.
    l.meta = count | l.mode();
  }
  std::copy(entries, entries + count, pool.begin() + l.first);
}

void AdjacencyPool::clear(OutList& l) {
  if (l.pooled()) release(l.first, blockCapacity(l));
  l = OutList();
}

void AdjacencyPool::clear(InList& l) {
  if (!l.single() && !l.empty()) {
    InBlock& b = inBlocks[l.node];
    release(b.offset, capacityFor(b.count));
    b.offset = freeInBlock;
    freeInBlock = l.node;
  }
  l = InList();
}

unsigned int AdjacencyPool::carve(std::size_t total) {
  unsigned int offset = static_cast<unsigned int>(pool.size());
  pool.resize(pool.size() + total);
  return offset;
}

// The new count includes slots the caller has yet to fill: with 2 current entries, offset 100 and
// total 5, the list reports 5 at once and the return value is 102. total must be at least the
// current count.
unsigned int AdjacencyPool::setExact(OutList& l, unsigned int offset, unsigned int total,
                                     const EdgeEnds* ends) {
  unsigned int n = l.count();
  for (unsigned int k = 0; k < n; ++k) pool[std::size_t(offset) + k] = entry(l, ends, k);
  if (l.pooled()) release(l.first, blockCapacity(l));
  l.first = offset;
  l.meta = total | OutList::EXACT;
  return offset + n;
}

}  // namespace vornis
