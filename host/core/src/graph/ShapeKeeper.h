#pragma once
#include <vornis/Observable.h>
#include <memory>

namespace vornis {

class Graph;
class TreeShape;

/// Keeps a graph's TreeShape while it holds: it listens to the graph and
/// drops the shape when a node or an edge is added or deleted, and to the
/// properties the shape's subtree boxes were drawn with, dropping the boxes
/// when a node value of one of them changes or it is deleted.
class ShapeKeeper : public Observable {
 public:
  ShapeKeeper(const Graph* graph, std::shared_ptr<TreeShape> shape);
  ~ShapeKeeper() override;

  /// The shape, null once dropped.
  std::shared_ptr<const TreeShape> shape() const { return kept; }

  void treatEvent(const Event& event) override;

 private:
  void dropExtents();

  const Graph* graph;
  std::shared_ptr<TreeShape> kept;
};

}  // namespace vornis
