#include <vornis/SubtreeExtents.h>

#include <vornis/DrawingTools.h>
#include <vornis/Graph.h>
#include <vornis/GraphEvent.h>
#include <vornis/PropertyEvent.h>
#include <vornis/TreeShape.h>

#include <algorithm>

#include "NodeExtent.h"
#include "algorithms/GraphAccess.h"
#include "graph/RootGraph.h"

namespace vornis {

namespace {

// Coordinate by coordinate, as computeBoundingBox grows its box point by
// point: a coordinate a node could not give (not a number) stays out, the
// others count.
void unite(BoundingBox& box, const BoundingBox& other) {
  box.min = Coord(std::min(box.min.x, other.min.x), std::min(box.min.y, other.min.y),
                  std::min(box.min.z, other.min.z));
  box.max = Coord(std::max(box.max.x, other.max.x), std::max(box.max.y, other.max.y),
                  std::max(box.max.z, other.max.z));
}

}  // namespace

SubtreeExtents::SubtreeExtents(const Graph* graph) : observedGraph(graph) {
  if (observedGraph) observedGraph->addListener(this);
}

// The base class detaches from everything still observed.
SubtreeExtents::~SubtreeExtents() = default;

BoundingBox SubtreeExtents::box(node n, const LayoutProperty* layoutProperty,
                                const SizeProperty* sizeProperty,
                                const DoubleProperty* rotationProperty) {
  use(layoutProperty, sizeProperty, rotationProperty);
  BoundingBox result;
  if (!layout) return result;
  // While observers are held the events that would mark a change are still
  // queued: what is kept may be out of date, so it is computed again.
  if (!valid || Observable::observersHeld()) recompute();
  if (shape && observedGraph && n.isValid() && observedGraph->isElement(n))
    return shape->subtreeBox(n);
  unsigned int index = node::INVALID_ID;
  if (observedGraph && n.isValid() && observedGraph->isElement(n)) {
    if (indexIsId) {
      index = n.id;
    } else if (const unsigned int* found = indexOfId.find(n.id)) {
      index = *found;
    }
  }
  if (index < boxes.size()) return boxes[index];
  // Not a node of the graph: nothing below it, only its own place.
  expandByNode(result, n, *layout, size, rotation);
  return result;
}

void SubtreeExtents::use(const LayoutProperty* layoutProperty, const SizeProperty* sizeProperty,
                         const DoubleProperty* rotationProperty) {
  if (layoutProperty == layout && sizeProperty == size && rotationProperty == rotation) return;
  if (layout) layout->removeListener(this);
  if (size) size->removeListener(this);
  if (rotation) rotation->removeListener(this);
  layout = layoutProperty;
  size = sizeProperty;
  rotation = rotationProperty;
  if (layout) layout->addListener(this);
  if (size) size->addListener(this);
  if (rotation) rotation->addListener(this);
  valid = false;
}

void SubtreeExtents::treatEvent(const Event& event) {
  const Observable* sender = event.sender();
  if (event.kind() == Event::Kind::DELETED) {
    // The sender's derived parts are gone: compare its address only.
    if (sender == observedGraph) observedGraph = nullptr;
    if (sender == layout) layout = nullptr;
    if (sender == size) size = nullptr;
    if (sender == rotation) rotation = nullptr;
    valid = false;
    return;
  }
  if (const auto* graphEvent = dynamic_cast<const GraphEvent*>(&event)) {
    switch (graphEvent->getType()) {
      case GraphEvent::ADD_NODE:
      case GraphEvent::DEL_NODE:
      case GraphEvent::ADD_EDGE:
      case GraphEvent::DEL_EDGE:
        valid = false;
        break;
      default:  // sub-graphs, properties and attributes move no node
        break;
    }
    return;
  }
  if (const auto* propertyEvent = dynamic_cast<const PropertyEvent*>(&event)) {
    // Edge values (bends) are not part of a subtree's box.
    const PropertyEvent::Type type = propertyEvent->getType();
    if (type == PropertyEvent::NODE_VALUE || type == PropertyEvent::ALL_NODE_VALUES) valid = false;
  }
}

// Kahn's order on the reversed edges: a node is final once every child is,
// and then adds its box to each parent. The sinks start; no recursion, and
// every edge is looked at once.
void SubtreeExtents::recompute() {
  valid = true;
  boxes.clear();
  indexOfId.clear();
  indexIsId = true;
  shape.reset();
  if (!observedGraph || !layout) return;
  if (std::shared_ptr<const TreeShape> kept = observedGraph->keptShape();
      kept && kept->hasExtents(layout, size, rotation)) {
    shape = std::move(kept);
    return;
  }
  const GraphAccess access(observedGraph);
  indexIsId = dynamic_cast<const RootGraph*>(observedGraph) != nullptr;
  const unsigned int bound = access.size();
  boxes.assign(bound, BoundingBox());
  std::vector<unsigned int> pendingChildren(bound, 0);
  std::vector<unsigned int> ready;
  ready.reserve(bound);
  for (unsigned int i = 0; i < bound; ++i) {
    if (!access.has(i)) continue;
    const node n = access.toNode(i);
    if (!indexIsId) indexOfId.set(n.id, i);
    expandByNode(boxes[i], n, *layout, size, rotation);
    pendingChildren[i] = access.outdeg(i);
    if (pendingChildren[i] == 0) ready.push_back(i);
  }
  for (std::size_t next = 0; next < ready.size(); ++next) {
    const unsigned int child = ready[next];
    const BoundingBox& childBox = boxes[child];
    access.forIn(child, [&](unsigned int, unsigned int parent) {
      unite(boxes[parent], childBox);
      if (--pendingChildren[parent] == 0) ready.push_back(parent);
    });
  }
}

}  // namespace vornis
