/*
 * Gives each concrete property type its constructor and its clonePrototype. The constructors
 * differ only in the two defaults they hand to AbstractProperty, and the clonePrototype methods
 * all go through cloneOf, which needs nothing of a type but a constructor taking graph and name
 * and the calls for defaults.
 */
#include <vornis/BooleanProperty.h>
#include <vornis/ColorProperty.h>
#include <vornis/DoubleProperty.h>
#include <vornis/IntegerProperty.h>
#include <vornis/LayoutProperty.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>

namespace vornis {

namespace {
// A clone starts with the original's defaults and no value of its own.
template <typename P>
PropertyInterface* cloneOf(const P& original, Graph* graph, const std::string& name) {
  auto* p = new P(graph, name);
  // Replaces the defaults set by the constructor. Values the original holds for single nodes or
  // edges are not copied.
  p->setAllNodeValue(original.getNodeDefaultValue());
  p->setAllEdgeValue(original.getEdgeDefaultValue());
  // With no graph or an empty name the clone is returned without being added to a graph, so the
  // caller must keep the pointer.
  if (graph && !name.empty()) graph->addLocalProperty(name, p);
  return p;
}
}  // namespace

BooleanProperty::BooleanProperty(Graph* graph, const std::string& name)
    : AbstractProperty(graph, name, false, false) {}
PropertyInterface* BooleanProperty::clonePrototype(Graph* graph, const std::string& name) const {
  return cloneOf(*this, graph, name);
}

// Opaque black: the fourth channel is alpha.
ColorProperty::ColorProperty(Graph* graph, const std::string& name)
    : AbstractProperty(graph, name, Color(0, 0, 0, 255), Color(0, 0, 0, 255)) {}
PropertyInterface* ColorProperty::clonePrototype(Graph* graph, const std::string& name) const {
  return cloneOf(*this, graph, name);
}

DoubleProperty::DoubleProperty(Graph* graph, const std::string& name)
    : AbstractProperty(graph, name, 0.0, 0.0) {}
PropertyInterface* DoubleProperty::clonePrototype(Graph* graph, const std::string& name) const {
  return cloneOf(*this, graph, name);
}

IntegerProperty::IntegerProperty(Graph* graph, const std::string& name)
    : AbstractProperty(graph, name, 0, 0) {}
PropertyInterface* IntegerProperty::clonePrototype(Graph* graph, const std::string& name) const {
  return cloneOf(*this, graph, name);
}

// The two defaults differ in type: a single point at the origin and an empty list of points.
LayoutProperty::LayoutProperty(Graph* graph, const std::string& name)
    : AbstractProperty(graph, name, Coord(0, 0, 0), std::vector<Coord>()) {}
PropertyInterface* LayoutProperty::clonePrototype(Graph* graph, const std::string& name) const {
  return cloneOf(*this, graph, name);
}

// One in each dimension rather than zero, so an element without a size of its own still has an
// extent.
SizeProperty::SizeProperty(Graph* graph, const std::string& name)
    : AbstractProperty(graph, name, Size(1, 1, 1), Size(1, 1, 1)) {}
PropertyInterface* SizeProperty::clonePrototype(Graph* graph, const std::string& name) const {
  return cloneOf(*this, graph, name);
}

StringProperty::StringProperty(Graph* graph, const std::string& name)
    : AbstractProperty(graph, name, std::string(), std::string()) {}
PropertyInterface* StringProperty::clonePrototype(Graph* graph, const std::string& name) const {
  return cloneOf(*this, graph, name);
}

}  // namespace vornis
