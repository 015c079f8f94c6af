#pragma once
#include <vector>

namespace vornis {

/// One entry of a node's edge list: the edge and the node at its other end,
/// so that neighbour queries need no look-up in the edge table.
struct AdjEntry {
  unsigned int edge;
  unsigned int node;
};

/// A node's in- or out-edge list in insertion order: 12 bytes. A list of
/// at most one entry keeps it inline (most lists of a tree); a longer one
/// owns a block of the shared pool.
struct AdjacencyList {
  static constexpr unsigned int POOLED = 0x80000000u;
  static constexpr unsigned int COUNT = 0x7fffffffu;

  unsigned int meta = 0;  ///< entry count, and POOLED when the entries live in the pool
  AdjEntry slot{0, 0};    ///< the inline entry, or {block offset, block capacity}

  unsigned int count() const { return meta & COUNT; }
  bool pooled() const { return (meta & POOLED) != 0; }
};

/// Storage of every edge list of a root graph: blocks of power-of-two sizes
/// carved from one vector, recycled through a free list per size.
class AdjacencyPool {
 public:
  const AdjEntry* data(const AdjacencyList& l) const {
    return l.pooled() ? pool.data() + l.slot.edge : &l.slot;
  }
  AdjEntry* data(AdjacencyList& l) { return l.pooled() ? pool.data() + l.slot.edge : &l.slot; }

  /// Appends an entry.
  void push(AdjacencyList& l, AdjEntry e) {
    unsigned int n = l.count();
    if (l.pooled() && n < l.slot.node) {
      pool[std::size_t(l.slot.edge) + n] = e;
      l.meta = (n + 1) | AdjacencyList::POOLED;
    } else if (n == 0 && !l.pooled()) {
      l.slot = e;
      l.meta = 1;
    } else {
      pushSlow(l, e);
    }
  }
  /// The pool itself, for the bulk fill that writes into reserved blocks.
  AdjEntry* entries() { return pool.data(); }
  /// Makes room for total entries in l without moving them again.
  void reserve(AdjacencyList& l, unsigned int total);
  /// reserve() for many lists at once (lists[i] grows by extra[i]), with
  /// the new blocks carved from one growth of the pool.
  void reserveMany(std::vector<AdjacencyList>& lists, const std::vector<unsigned int>& extra);
  /// Empties l and gives its block back.
  void clear(AdjacencyList& l) {
    if (l.pooled()) release(l.slot.edge, l.slot.node);
    l = AdjacencyList();
  }
  /// Removes the entry at index, keeping the order of the others.
  void erase(AdjacencyList& l, unsigned int index);
  std::size_t size() const { return pool.size(); }

 private:
  void pushSlow(AdjacencyList& l, AdjEntry e);
  unsigned int allocate(unsigned int capacity);
  void release(unsigned int offset, unsigned int capacity);
  void moveToBlock(AdjacencyList& l, unsigned int capacity);
  /// Copies l's entries into the block at offset (already in the pool) and
  /// frees the block it had.
  void placeInBlock(AdjacencyList& l, unsigned int offset, unsigned int capacity);

  std::vector<AdjEntry> pool;
  std::vector<unsigned int> freeHeads;  ///< per log2(capacity): first free block, or NONE
};

}  // namespace vornis
