/*
 * Connects a graph and its visual properties to a renderer that does the drawing, measuring and
 * picking. The composite's own work is to know when the renderer's cached state is out of date. It
 * listens to the graph, its root and six input properties, and turns their events into either a
 * full invalidate or a patch of one colour. Drawing, measuring and picking first call syncInputs,
 * which catches inputs that were exchanged since the last call, and give an empty answer when
 * there is no graph.
 */
#include <vornis/GlGraphComposite.h>

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlVertexArrayGraphRenderer.h>
#include <vornis/Graph.h>
#include <vornis/GraphEvent.h>
#include <vornis/LayoutProperty.h>
#include <vornis/PropertyEvent.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>

namespace vornis {

namespace {

// Must match the slots filled in inputProperties; syncInputs compares old and new inputs slot by
// slot, so their order has to stay the same between calls.
constexpr int PROPERTY_COUNT = 6;

// The input properties in a fixed order, as observables.
void inputProperties(const GlGraphInputData& data, const Observable* (&out)[PROPERTY_COUNT]) {
  out[0] = data.getElementColor();
  out[1] = data.getElementBorderColor();
  out[2] = data.getElementLabel();
  out[3] = data.getElementLayout();
  out[4] = data.getElementSize();
  out[5] = data.getElementRotation();
}

// Drops a destroyed property from the input data.
void forgetProperty(GlGraphInputData& data, const Observable* property) {
  // Every role is tested, with no early exit, because one property may serve in several of them.
  if (data.getElementColor() == property) data.setElementColor(nullptr);
  if (data.getElementBorderColor() == property) data.setElementBorderColor(nullptr);
  if (data.getElementLabel() == property) data.setElementLabel(nullptr);
  if (data.getElementLayout() == property) data.setElementLayout(nullptr);
  if (data.getElementSize() == property) data.setElementSize(nullptr);
  if (data.getElementRotation() == property) data.setElementRotation(nullptr);
}

bool changesElements(const GraphEvent& event) {
  switch (event.getType()) {
    case GraphEvent::ADD_NODE:
    case GraphEvent::DEL_NODE:
    case GraphEvent::ADD_EDGE:
    case GraphEvent::DEL_EDGE:
      return true;
    default:  // sub-graphs, properties, attributes: nothing drawn changes
      return false;
  }
}

}  // namespace

GlGraphComposite::GlGraphComposite(Graph* graph, GlGraphRenderer* renderer)
    : inputData(graph), renderer(renderer ? renderer : new GlVertexArrayGraphRenderer) {
  syncInputs();
}

// Without this the graph and the properties would go on notifying a destroyed object.
GlGraphComposite::~GlGraphComposite() {
  stopListening();
}

void GlGraphComposite::stopListening() const {
  if (listened.graph) listened.graph->removeListener(const_cast<GlGraphComposite*>(this));
  // The root was registered separately only if it differs from the graph, so it is removed under
  // the same condition.
  if (listened.root && listened.root != listened.graph)
    listened.root->removeListener(const_cast<GlGraphComposite*>(this));
  for (const Observable* property : listened.properties)
    if (property) property->removeListener(const_cast<GlGraphComposite*>(this));
  listened = Listened();
}

// Compares the current inputs with the listened ones by address, so an unchanged set costs a few
// pointer comparisons. On a difference it drops all registrations, makes them anew and invalidates
// the renderer, whose cache was built from the old inputs. It is const because the const queries
// need it too.
void GlGraphComposite::syncInputs() const {
  const Observable* properties[PROPERTY_COUNT];
  inputProperties(inputData, properties);
  bool same = inputData.getGraph() == listened.graph;
  for (int i = 0; i < PROPERTY_COUNT && same; ++i) same = properties[i] == listened.properties[i];
  if (same) return;

  stopListening();
  auto* self = const_cast<GlGraphComposite*>(this);
  listened.graph = inputData.getGraph();
  if (listened.graph) {
    listened.graph->addListener(self);
    // A decorator may not forward its root's deletions: listen to the root too.
    listened.root = listened.graph->getRoot();
    if (listened.root && listened.root != listened.graph) listened.root->addListener(self);
  }
  for (int i = 0; i < PROPERTY_COUNT; ++i) {
    // A property used in two slots is registered once but recorded in both. If the colour also
    // serves as border colour, slot 0 adds the listener and slot 1 only stores the pointer.
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || properties[j] == properties[i];
    listened.properties[i] = properties[i];
    if (properties[i] && !seen) properties[i]->addListener(self);
  }
  renderer->invalidate();
}

void GlGraphComposite::treatEvent(const Event& event) {
  const Observable* sender = event.sender();
  if (event.kind() == Event::Kind::DELETED) {
    if (sender == listened.graph || sender == listened.root) {
      // Without its graph (or its root) the composite draws nothing.
      if (listened.graph && sender != listened.graph) listened.graph->removeListener(this);
      // Only the survivor of the two is asked to remove the listener; the sender is being
      // destroyed and is merely forgotten.
      if (listened.root && sender != listened.root) listened.root->removeListener(this);
      listened.graph = listened.root = nullptr;
      inputData.setGraph(nullptr);
    }
    // Taken by reference so that the slot itself becomes null; otherwise stopListening would later
    // call into the destroyed property. The loop runs on after a match, as the same property may
    // fill several slots.
    for (const Observable*& property : listened.properties) {
      if (property == sender) {
        forgetProperty(inputData, sender);
        property = nullptr;
      }
    }
    renderer->invalidate();
    return;
  }
  if (const auto* graphEvent = dynamic_cast<const GraphEvent*>(&event)) {
    if (changesElements(*graphEvent)) renderer->invalidate();
    return;
  }
  // One colour of one element (a hover highlight): patched, not rebuilt.
  const auto* propertyEvent = dynamic_cast<const PropertyEvent*>(&event);
  bool colors =
      sender == inputData.getElementColor() || sender == inputData.getElementBorderColor();
  // Only the element named by the event is real in the call below; the other argument is a
  // default-made placeholder.
  if (propertyEvent && colors && propertyEvent->getType() == PropertyEvent::NODE_VALUE) {
    renderer->colorChanged(inputData, propertyEvent->getNode(), edge());
    return;
  }
  if (propertyEvent && colors && propertyEvent->getType() == PropertyEvent::EDGE_VALUE) {
    renderer->colorChanged(inputData, node(), propertyEvent->getEdge());
    return;
  }
  // Reached by changes of layout, size, rotation or label, and by colour events that do not name a
  // single node or edge.
  renderer->invalidate();
}

void GlGraphComposite::draw(float lod, Camera* camera) {
  // Setters on the input data send no event to this object, so a new graph or property is noticed
  // here.
  syncInputs();
  if (!inputData.getGraph()) return;
  renderer->draw(inputData, parameters, lod, camera);
}

BoundingBox GlGraphComposite::getBoundingBox() const {
  syncInputs();
  if (!inputData.getGraph()) return BoundingBox();
  return renderer->getBoundingBox(inputData);
}

float GlGraphComposite::getMaxNodeExtent() const {
  syncInputs();
  if (!inputData.getGraph()) return 0.f;
  return renderer->getMaxNodeExtent(inputData);
}

float GlGraphComposite::getMaxNodeThickness() const {
  syncInputs();
  if (!inputData.getGraph()) return 0.f;
  return renderer->getMaxNodeThickness(inputData);
}

bool GlGraphComposite::pickNodesEdges(const Camera& camera, int x, int y, bool pickNodes,
                                      bool pickEdges, SelectedEntity& result) const {
  syncInputs();
  if (!inputData.getGraph()) return false;
  // Widget rows count down from the top of the viewport; the pixel's centre is picked.
  Viewport vp = camera.getViewport();
  float windowX = float(x) + 0.5f;
  // Flips y to count from the bottom: in a viewport at y = 0 with height 600, row 0 becomes 599.5
  // and row 599 becomes 0.5.
  float windowY = float(vp.y + vp.height) - (float(y) + 0.5f);
  ElementType type = NODE;
  unsigned int id = node::INVALID_ID;
  if (!renderer->pick(inputData, camera, windowX, windowY, pickNodes, pickEdges, type, id))
    return false;
  // Written only on a hit, so after a miss the caller's result is as it was.
  result =
      SelectedEntity(type == NODE ? SelectedEntity::NODE_SELECTED : SelectedEntity::EDGE_SELECTED,
                     id, const_cast<GlGraphComposite*>(this));
  return true;
}

}  // namespace vornis
