#pragma once
// Builds the level index of what a composite draws.
namespace vornis {

class GlGraphInputData;
struct LevelIndex;

class LevelIndexBuilder {
 public:
  /// Rebuilds index from the elements data's graph enumerates and its
  /// properties: the nodes with a finite position, size and rotation that
  /// the graph and its root hold, the edges between two such nodes. Linear
  /// in the elements; a large graph's independent parts are built side by
  /// side. Without a graph the index is left empty.
  static void build(const GlGraphInputData& data, LevelIndex& index);
};

}  // namespace vornis
