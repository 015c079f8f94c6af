#pragma once
#include <vornis/Node.h>
#include <limits>
#include <vector>

namespace vornis {

/// One entry of a node's edge list: the edge and the node at its other end,
/// so that neighbour queries need no look-up in the edge table.
struct AdjEntry {
  unsigned int edge;
  unsigned int node;
};

/// The two ends of an edge; source is node::INVALID_ID for a dead edge. The default
/// constructor leaves both unset, so that a bulk build can size the edge
/// table without writing it twice (it then writes every entry).
struct EdgeEnds {
  EdgeEnds() {}
  EdgeEnds(unsigned int s, unsigned int t) : source(s), target(t) {}
  unsigned int source, target;
};

/// A node's out-edge list in insertion order: 8 bytes. A single entry (a
/// quarter of the nodes of a random tree) is kept inline, edge and target,
/// when the target id fits in 31 bits (always, short of two billion nodes).
/// Edges with consecutive ids (a node built in bulk, or one whose edges came
/// one after another) are held as a range alone: the targets are read from
/// the edge table, so such a list costs nothing but this record. Any other
/// list owns a block of the pool, of exactly its size when a bulk build
/// sized it (EXACT), of a power-of-two capacity when it grows by push
/// (GROWN). An edit that breaks a range copies that one list into the pool.
struct OutList {
  static constexpr unsigned int SINGLE = 1u << 31;    ///< meta: the target | SINGLE
  static constexpr unsigned int COUNT = 0x1fffffffu;  ///< the longest list
  static constexpr unsigned int RANGE = 0;
  static constexpr unsigned int GROWN = 1u << 29;
  static constexpr unsigned int EXACT = 2u << 29;
  static constexpr unsigned int MODE = 3u << 29;

  unsigned int first = 0;  ///< SINGLE, RANGE: the (first) edge id; otherwise the block offset
  unsigned int meta = 0;   ///< entry count | mode, or the single target | SINGLE

  bool single() const { return (meta & SINGLE) != 0; }
  unsigned int count() const { return single() ? 1 : meta & COUNT; }
  /// RANGE, GROWN or EXACT; a single entry counts as a range of one.
  unsigned int mode() const { return single() ? RANGE : meta & MODE; }
  bool pooled() const { return !single() && (meta & MODE) != RANGE; }
  /// Makes this list the one entry e, inline when its target allows.
  void setSingle(AdjEntry e) {
    first = e.edge;
    meta = e.node < SINGLE ? e.node | SINGLE : 1;
  }
};

/// A node's in-edge list in insertion order: 8 bytes. A single entry (every
/// node of a tree but its root) is kept inline; a longer list lives in a
/// pool block found through the pool's table of in-blocks.
struct InList {
  /// The single entry's edge; the invalid id when empty or pooled.
  unsigned int edge = node::INVALID_ID;
  /// The single entry's node, or the in-block index when pooled; the
  /// invalid id when empty.
  unsigned int node = node::INVALID_ID;

  bool empty() const { return edge == node::INVALID_ID && node == node::INVALID_ID; }
  bool single() const { return edge != node::INVALID_ID; }
};

/// Storage of every pooled edge list of a root graph: blocks carved from one
/// vector, recycled through a free list per power-of-two size class, and the
/// table of in-list blocks.
class AdjacencyPool {
 public:
  // --- Reading ----------------------------------------------------------
  unsigned int count(const OutList& l) const { return l.count(); }
  unsigned int count(const InList& l) const {
    return l.single() ? 1 : l.empty() ? 0 : inBlocks[l.node].count;
  }
  /// Entry k of l (k below its count); ends is the edge table.
  AdjEntry entry(const OutList& l, const EdgeEnds* ends, unsigned int k) const {
    if (l.single()) return AdjEntry{l.first, l.meta & ~OutList::SINGLE};
    if (l.mode() == OutList::RANGE) return AdjEntry{l.first + k, ends[l.first + k].target};
    return pool[std::size_t(l.first) + k];
  }
  AdjEntry entry(const InList& l, unsigned int k) const {
    return l.single() ? AdjEntry{l.edge, l.node} : pool[std::size_t(inBlocks[l.node].offset) + k];
  }
  /// f(edge id, other end) for every entry of l, in order.
  template <typename F>
  void forEach(const OutList& l, const EdgeEnds* ends, F&& f) const {
    if (l.single()) {
      f(l.first, l.meta & ~OutList::SINGLE);
      return;
    }
    const unsigned int n = l.count();
    if (l.mode() == OutList::RANGE) {
      for (unsigned int k = 0, e = l.first; k < n; ++k, ++e) f(e, ends[e].target);
    } else {
      const AdjEntry* p = pool.data() + l.first;
      for (unsigned int k = 0; k < n; ++k) f(p[k].edge, p[k].node);
    }
  }
  template <typename F>
  void forEach(const InList& l, F&& f) const {
    if (l.single()) {
      f(l.edge, l.node);
    } else if (!l.empty()) {
      const InBlock& b = inBlocks[l.node];
      const AdjEntry* p = pool.data() + b.offset;
      for (unsigned int k = 0; k < b.count; ++k) f(p[k].edge, p[k].node);
    }
  }

  // --- Editing ------------------------------------------------------------
  /// Appends an entry; ends is the edge table (e.edge already in it). The
  /// caller keeps the list below OutList::COUNT entries.
  void push(OutList& l, AdjEntry e, const EdgeEnds* ends) {
    unsigned int n = l.count();
    if (n == 0) {
      l.setSingle(e);
    } else if (l.mode() == OutList::RANGE && e.edge == l.first + n) {
      l.meta = n + 1;
    } else if (l.mode() == OutList::GROWN && n < capacityFor(n)) {
      pool[std::size_t(l.first) + n] = e;
      l.meta = (n + 1) | OutList::GROWN;
    } else {
      pushSlow(l, e, ends);
    }
  }
  void push(InList& l, AdjEntry e) {
    if (l.empty()) {
      l.edge = e.edge;
      l.node = e.node;
    } else {
      pushSlow(l, e);
    }
  }
  /// Removes the entry of edgeId, keeping the order of the others.
  void erase(OutList& l, unsigned int edgeId, const EdgeEnds* ends);
  void erase(InList& l, unsigned int edgeId);
  /// Makes l hold exactly the count entries given, in that order: the out-
  /// edges of one node, each with its edge's target (a range reads them
  /// from the edge table). entries must not point into the pool. Consecutive ascending edge ids
  /// become a range again (a pooled block goes back); otherwise l's block
  /// is rewritten in place when it holds count entries, else count entries
  /// are carved at the end of the pool. O(count).
  void assign(OutList& l, const AdjEntry* entries, unsigned int count);
  /// Empties l and gives its block back.
  void clear(OutList& l);
  void clear(InList& l);

  // --- Bulk builds --------------------------------------------------------
  /// Room for total more entries at the end of the pool, in one growth; the
  /// offset of the first. The caller places them with setExact().
  unsigned int carve(std::size_t total);
  /// Makes l an EXACT list of total entries at offset (carved), its current
  /// entries copied first; returns where the next entry goes.
  unsigned int setExact(OutList& l, unsigned int offset, unsigned int total, const EdgeEnds* ends);
  /// The pool itself, for the bulk fill that writes into carved blocks.
  AdjEntry* entries() { return pool.data(); }
  std::size_t size() const { return pool.size(); }

 private:
  struct InBlock {
    unsigned int offset;  ///< in the pool; the next free index while unused
    unsigned int count;
  };
  /// The capacity of a GROWN block of n entries: the power of two that
  /// holds them, at least 4. An erasure may leave a block larger than this;
  /// it is then treated as this size, which is always safe.
  static unsigned int capacityFor(unsigned int n) {
    unsigned int capacity = 4;
    while (capacity < n) capacity *= 2;
    return capacity;
  }
  void pushSlow(OutList& l, AdjEntry e, const EdgeEnds* ends);
  void pushSlow(InList& l, AdjEntry e);
  /// The capacity l's block was given (its size class when it goes back).
  static unsigned int blockCapacity(const OutList& l) {
    return l.mode() == OutList::EXACT ? l.count() : capacityFor(l.count());
  }
  /// Moves l's entries into a new GROWN block of the given capacity.
  void moveOut(OutList& l, unsigned int capacity, const EdgeEnds* ends);
  unsigned int allocate(unsigned int capacity);
  void release(unsigned int offset, unsigned int capacity);
  unsigned int newInBlock();

  std::vector<AdjEntry> pool;
  /// The end of a free list: no free block.
  static constexpr unsigned int NO_BLOCK = std::numeric_limits<unsigned int>::max();
  std::vector<unsigned int> freeHeads;  ///< per log2(capacity): first free block, or NO_BLOCK
  std::vector<InBlock> inBlocks;
  unsigned int freeInBlock = NO_BLOCK;
};

}  // namespace vornis
