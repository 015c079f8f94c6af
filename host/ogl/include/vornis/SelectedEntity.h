#pragma once
#include <vornis/Edge.h>
#include <vornis/Node.h>

namespace vornis {

class GlGraphComposite;

/// What a pick hit: a node or an edge of a graph composite, by id.
class SelectedEntity {
 public:
  enum SelectedEntityType { UNKNOWN_SELECTED = 0, NODE_SELECTED = 1, EDGE_SELECTED = 2 };

  SelectedEntity() = default;
  SelectedEntity(SelectedEntityType type, unsigned int id, GlGraphComposite* composite)
      : type(type), id(id), composite(composite) {}

  SelectedEntityType getEntityType() const { return type; }
  /// The id of the node or edge hit (an id of the composite's graph, hence
  /// of its root graph); the invalid id when nothing was hit.
  unsigned int getComplexEntityId() const { return id; }
  /// The composite the element was picked in; null when nothing was hit.
  GlGraphComposite* getComplexEntity() const { return composite; }

  /// The node hit, or the invalid node when the hit is not a node.
  node getNode() const { return type == NODE_SELECTED ? node(id) : node(); }
  /// The edge hit, or the invalid edge when the hit is not an edge.
  edge getEdge() const { return type == EDGE_SELECTED ? edge(id) : edge(); }

 private:
  SelectedEntityType type = UNKNOWN_SELECTED;
  unsigned int id = node::INVALID_ID;
  GlGraphComposite* composite = nullptr;
};

}  // namespace vornis
