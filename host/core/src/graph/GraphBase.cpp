/*
 * Keeps the tree of sub-graphs and the named local properties that root graphs and sub-graphs have
 * in common. A graph owns both: sub-graphs are created here and deleted here, and a property
 * handed to addLocalProperty is deleted on removal, on replacement or with the graph. Property
 * lookup climbs the super links until a graph that is its own super graph. Additions are announced
 * to listeners after the change, deletions before it.
 */
#include "GraphBase.h"

#include <vornis/PropertyInterface.h>
#include <vornis/VectorIterator.h>
#include <algorithm>
#include "RootGraph.h"
#include "SubGraph.h"

namespace vornis {

// A graph without a super graph points to itself, which is the end mark that the climbing loops
// test for; super is therefore never null.
GraphBase::GraphBase(RootGraph* rootGraph, GraphBase* superGraph, const std::string& graphName)
    : root(rootGraph), super(superGraph ? superGraph : this), name(graphName) {}

GraphBase::~GraphBase() {
  std::vector<SubGraph*> below = descendants();
  // Emptying the child lists first means each sub-graph's own destructor finds no descendants, so
  // nothing is deleted twice and the destructors don't nest.
  for (SubGraph* g : below) g->subGraphs.clear();
  for (auto it = below.rbegin(); it != below.rend(); ++it) delete *it;
  subGraphs.clear();
  for (auto& entry : properties) delete entry.second;
  properties.clear();
}

Graph* GraphBase::getRoot() const {
  return root;
}

Graph* GraphBase::addSubGraph(const std::string& subGraphName) {
  auto* g = new SubGraph(root, this, subGraphName);
  subGraphs.push_back(g);
  if (hasListeners()) sendEvent(GraphEvent(this, GraphEvent::ADD_SUBGRAPH, g));
  return g;
}

Iterator<Graph*>* GraphBase::getSubGraphs() const {
  return new VectorIterator<Graph*>(std::vector<Graph*>(subGraphs.begin(), subGraphs.end()));
}

// Only a direct sub-graph is removed; for another pointer, null included, nothing happens.
void GraphBase::delSubGraph(Graph* subGraph) {
  auto it = std::find(subGraphs.begin(), subGraphs.end(), subGraph);
  if (it == subGraphs.end()) return;
  SubGraph* g = *it;
  if (hasListeners()) sendEvent(GraphEvent(this, GraphEvent::DEL_SUBGRAPH, subGraph));
  // Its sub-graphs take its place, in their order.
  std::vector<SubGraph*> children;
  // The swap leaves g without children, otherwise deleting g would delete them too.
  children.swap(g->subGraphs);
  for (SubGraph* child : children) child->super = this;
  // erase returns the position after g, so the children land in its old place: deleting B, with
  // children X and Y, from {A, B, C} gives {A, X, Y, C}.
  it = subGraphs.erase(it);
  subGraphs.insert(it, children.begin(), children.end());
  delete g;
}

// The vector grows while it is walked, so the loop uses an index and reads the size again at each
// step. The result is level by level, which lets callers go backwards to meet children before
// parents.
std::vector<SubGraph*> GraphBase::descendants() const {
  std::vector<SubGraph*> all(subGraphs.begin(), subGraphs.end());
  for (std::size_t i = 0; i < all.size(); ++i)
    all.insert(all.end(), all[i]->subGraphs.begin(), all[i]->subGraphs.end());
  return all;
}

PropertyInterface* GraphBase::findLocal(const std::string& propertyName) const {
  for (const auto& entry : properties)
    if (entry.first == propertyName) return entry.second;
  return nullptr;
}

bool GraphBase::existProperty(const std::string& propertyName) const {
  return getProperty(propertyName) != nullptr;
}

bool GraphBase::existLocalProperty(const std::string& propertyName) const {
  return findLocal(propertyName) != nullptr;
}

// The nearest graph wins: a local property hides one of the same name higher up.
PropertyInterface* GraphBase::getProperty(const std::string& propertyName) const {
  for (const GraphBase* g = this;; g = g->super) {
    if (PropertyInterface* p = g->findLocal(propertyName)) return p;
    if (g->super == g) return nullptr;
  }
}

void GraphBase::addLocalProperty(const std::string& propertyName, PropertyInterface* prop) {
  if (!prop) return;
  // Adding the same property again must stop here, since the deletion below would free the very
  // object about to be stored.
  if (findLocal(propertyName) == prop) return;
  delLocalProperty(propertyName);
  prop->graph = this;
  prop->name = propertyName;
  properties.emplace_back(propertyName, prop);
  if (hasListeners()) sendEvent(GraphEvent(this, GraphEvent::ADD_LOCAL_PROPERTY, propertyName));
}

void GraphBase::delLocalProperty(const std::string& propertyName) {
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    if (it->first != propertyName) continue;
    if (hasListeners())
      sendEvent(GraphEvent(this, GraphEvent::BEFORE_DEL_LOCAL_PROPERTY, propertyName));
    PropertyInterface* prop = it->second;
    // The entry leaves the list before the property is destroyed, so a lookup can't return it
    // meanwhile. The erase invalidates the iterator, hence the return right after.
    properties.erase(it);
    delete prop;
    return;
  }
}

std::vector<std::string> GraphBase::getLocalPropertyNames() const {
  std::vector<std::string> names;
  for (const auto& entry : properties) names.push_back(entry.first);
  return names;
}

std::vector<std::string> GraphBase::getPropertyNames() const {
  std::vector<std::string> names;
  for (const GraphBase* g = this;; g = g->super) {
    for (const auto& entry : g->properties)
      if (std::find(names.begin(), names.end(), entry.first) == names.end())
        names.push_back(entry.first);
    if (g->super == g) return names;
  }
}

void GraphBase::resetLocalValues(node n) {
  for (auto& entry : properties) entry.second->resetNodeValue(n);
}

void GraphBase::resetLocalValues(edge e) {
  for (auto& entry : properties) entry.second->resetEdgeValue(e);
}

void GraphBase::sendGraphEvent(GraphEvent::Type type, node n) {
  if (hasListeners()) sendEvent(GraphEvent(this, type, n));
}

void GraphBase::sendGraphEvent(GraphEvent::Type type, edge e) {
  if (hasListeners()) sendEvent(GraphEvent(this, type, e));
}

}  // namespace vornis
