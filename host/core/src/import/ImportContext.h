#pragma once

#include <cstddef>

namespace vornis {

class AttributeTable;

/// How a large text is read on several threads (see PieceReading).
struct ChunkPlan {
  /// Threads to use; 0: as many as the machine has (up to a cap).
  unsigned threads = 0;
  /// The size of the pieces; 0: chosen from the size and the threads, one
  /// piece (the calling thread alone) below 8 MiB.
  std::size_t chunkBytes = 0;
};

/// What an importer is asked for beyond the tree.
struct ImportContext {
  /// False: the source's attributes are not read (structure and labels only).
  bool keepAttributes = true;
  /// A table to join onto the tree before its graph is built; null: none.
  const AttributeTable* table = nullptr;
  /// How large texts are cut for parsing on several threads.
  ChunkPlan plan;
};

}  // namespace vornis
