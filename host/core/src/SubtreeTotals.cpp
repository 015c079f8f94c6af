#include <vornis/SubtreeTotals.h>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/GraphEvent.h>
#include <vornis/PropertyEvent.h>
#include <vornis/TreeShape.h>

#include <algorithm>
#include <cmath>

#include "algorithms/GraphAccess.h"
#include "graph/RootGraph.h"

namespace vornis {

namespace {

// A value as a sum takes it: what is not finite adds nothing.
inline double summand(double value) {
  return std::isfinite(value) ? value : 0.0;
}

// The node values of a property by node id, read from its dense array where
// it has one (no look-up per node).
class ValueReader {
 public:
  explicit ValueReader(const DoubleProperty& property)
      : store(property.nodeStore()),
        dense(store.denseData()),
        denseSize(store.denseSize()),
        fallback(store.getDefault()) {}
  double operator()(unsigned int id) const {
    if (dense) return id < denseSize ? dense[id].value : fallback;
    return store.get(id);
  }

 private:
  const ValueStore<double>& store;
  const Slot<double>* dense;
  std::size_t denseSize;
  double fallback;
};

}  // namespace

SubtreeTotals::SubtreeTotals(const Graph* graph) : observedGraph(graph) {
  if (observedGraph) observedGraph->addListener(this);
}

// The base class detaches from everything still observed.
SubtreeTotals::~SubtreeTotals() = default;

void SubtreeTotals::addSummed(const DoubleProperty* values) {
  if (!values || std::find(properties.begin(), properties.end(), values) != properties.end())
    return;
  properties.push_back(values);
  values->addListener(this);
  valid = false;
}

void SubtreeTotals::removeSummed(const DoubleProperty* values) {
  auto found = std::find(properties.begin(), properties.end(), values);
  if (found == properties.end()) return;
  const std::size_t k = std::size_t(found - properties.begin());
  properties.erase(found);
  if (k < sums.size()) sums.erase(sums.begin() + std::ptrdiff_t(k));
  values->removeListener(this);
}

unsigned int SubtreeTotals::indexOf(node n) const {
  if (!observedGraph || !n.isValid() || !observedGraph->isElement(n)) return node::INVALID_ID;
  if (indexIsId) return n.id;
  const unsigned int* found = indexOfId.find(n.id);
  return found ? *found : node::INVALID_ID;
}

unsigned int SubtreeTotals::descendants(node n) {
  // While observers are held the events that would mark a change are still
  // queued: what is kept may be out of date, so it is computed again.
  if (!valid || Observable::observersHeld()) recompute();
  if (shape) {
    if (!observedGraph || !n.isValid() || !observedGraph->isElement(n)) return 0;
    return shape->descendantsOf(n);
  }
  const unsigned int index = indexOf(n);
  return index < below.size() ? below[index] : 0;
}

double SubtreeTotals::sum(node n, const DoubleProperty* values) {
  if (!values) return 0.0;
  addSummed(values);
  if (!valid || Observable::observersHeld()) recompute();
  const std::size_t k =
      std::size_t(std::find(properties.begin(), properties.end(), values) - properties.begin());
  const unsigned int index = indexOf(n);
  if (k < sums.size() && index < sums[k].size()) return sums[k][index];
  return summand(values->getNodeValue(n));
}

void SubtreeTotals::treatEvent(const Event& event) {
  const Observable* sender = event.sender();
  if (event.kind() == Event::Kind::DELETED) {
    // The sender's derived parts are gone: compare its address only.
    if (sender == observedGraph) observedGraph = nullptr;
    auto gone = std::find(properties.begin(), properties.end(), sender);
    if (gone != properties.end()) properties.erase(gone);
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
      default:  // sub-graphs, properties, attributes, edge order: no figure changes
        break;
    }
    return;
  }
  if (const auto* propertyEvent = dynamic_cast<const PropertyEvent*>(&event)) {
    const PropertyEvent::Type type = propertyEvent->getType();
    if (type == PropertyEvent::NODE_VALUE || type == PropertyEvent::ALL_NODE_VALUES) valid = false;
  }
}

// Kahn's order on the reversed edges: a node is final once every child is,
// and then adds its figures to each parent. The sinks start; no recursion,
// and every edge is looked at once.
void SubtreeTotals::recompute() {
  valid = true;
  below.clear();
  sums.clear();
  indexOfId.clear();
  indexIsId = true;
  shape.reset();
  if (!observedGraph) return;
  // The counts of a tree alone: its layout counted them.
  if (properties.empty()) {
    std::shared_ptr<const TreeShape> kept = observedGraph->keptShape();
    if (kept && kept->isTree()) {
      shape = std::move(kept);
      return;
    }
  }
  const GraphAccess access(observedGraph);
  indexIsId = dynamic_cast<const RootGraph*>(observedGraph) != nullptr;
  const unsigned int bound = access.size();
  below.assign(bound, 0);
  std::vector<unsigned int> pendingChildren(bound, 0);
  std::vector<unsigned int> ready;
  ready.reserve(access.nodeCount());
  for (unsigned int i = 0; i < bound; ++i) {
    if (!access.has(i)) continue;
    if (!indexIsId) indexOfId.set(access.toNode(i).id, i);
    pendingChildren[i] = access.outdeg(i);
    if (pendingChildren[i] == 0) ready.push_back(i);
  }
  sums.resize(properties.size());
  for (std::size_t k = 0; k < properties.size(); ++k) {
    std::vector<double>& own = sums[k];
    own.assign(bound, 0.0);
    const ValueReader value(*properties[k]);
    for (unsigned int i = 0; i < bound; ++i)
      if (access.has(i)) own[i] = summand(value(access.toNode(i).id));
  }
  for (std::size_t next = 0; next < ready.size(); ++next) {
    const unsigned int child = ready[next];
    const unsigned int childBelow = below[child] + 1;
    access.forIn(child, [&](unsigned int, unsigned int parent) {
      below[parent] += childBelow;
      for (std::vector<double>& total : sums) total[parent] += total[child];
      if (--pendingChildren[parent] == 0) ready.push_back(parent);
    });
  }
}

}  // namespace vornis
