/*
 * Ties a cached tree shape to the events that make it untrue. The constructor subscribes to the
 * graph and, if the shape's boxes are current, to the layout, size and rotation they were drawn
 * with. From then on treatEvent() decides how much is lost: a structural change costs the whole
 * shape, a node value change only the boxes.
 */
#include "ShapeKeeper.h"

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/GraphEvent.h>
#include <vornis/LayoutProperty.h>
#include <vornis/PropertyEvent.h>
#include <vornis/SizeProperty.h>
#include <vornis/TreeShape.h>

namespace vornis {

ShapeKeeper::ShapeKeeper(const Graph* graph, std::shared_ptr<TreeShape> shape)
    : graph(graph), kept(std::move(shape)) {
  if (!kept) return;
  graph->addListener(this);
  // Boxes that are not current rest on no property, so the graph alone is watched.
  if (!kept->extentsCurrent) return;
  for (const Observable* drawnWith : {static_cast<const Observable*>(kept->extentsLayout),
                                      static_cast<const Observable*>(kept->extentsSize),
                                      static_cast<const Observable*>(kept->extentsRotation)})
    if (drawnWith) drawnWith->addListener(this);
}

// The base class detaches from everything still observed.
ShapeKeeper::~ShapeKeeper() = default;

void ShapeKeeper::dropExtents() {
  // After the first value change the flag is false, so a second call does not remove the same
  // listeners again.
  if (!kept || !kept->extentsCurrent) return;
  kept->extentsCurrent = false;
  for (const Observable* drawnWith : {static_cast<const Observable*>(kept->extentsLayout),
                                      static_cast<const Observable*>(kept->extentsSize),
                                      static_cast<const Observable*>(kept->extentsRotation)})
    if (drawnWith) drawnWith->removeListener(this);
}

void ShapeKeeper::treatEvent(const Event& event) {
  if (!kept) return;
  const Observable* sender = event.sender();
  if (event.kind() == Event::Kind::DELETED) {
    // The sender's derived parts are gone: compare its address only.
    if (sender == graph) {
      // No removeListener() here: the graph is going away, so it must not be called.
      kept.reset();
    } else {
      kept->extentsCurrent = false;
    }
    return;
  }
  if (const auto* graphEvent = dynamic_cast<const GraphEvent*>(&event)) {
    switch (graphEvent->getType()) {
      case GraphEvent::ADD_NODE:
      case GraphEvent::DEL_NODE:
      case GraphEvent::ADD_EDGE:
      case GraphEvent::DEL_EDGE:
        // Goes before the reset, because dropExtents() finds the properties to leave through kept.
        dropExtents();
        kept.reset();
        graph->removeListener(this);
        break;
      default:  // sub-graphs, properties and attributes change no level
        break;
    }
    return;
  }
  if (const auto* propertyEvent = dynamic_cast<const PropertyEvent*>(&event)) {
    // Edge values (bends) are not part of a subtree's box.
    const PropertyEvent::Type type = propertyEvent->getType();
    if (type == PropertyEvent::NODE_VALUE || type == PropertyEvent::ALL_NODE_VALUES) dropExtents();
  }
}

}  // namespace vornis
