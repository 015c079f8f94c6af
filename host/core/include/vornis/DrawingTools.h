#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Edge.h>
#include <vornis/Iterator.h>
#include <vornis/Node.h>

namespace vornis {

class Graph;
class LayoutProperty;
class SizeProperty;
class DoubleProperty;
class BooleanProperty;

/// The box enclosing the nodes (each a box of its size around its position,
/// turned by its rotation in degrees around its centre) and the bends of the
/// edges of graph; with a selection, only the selected elements. Invalid
/// when nothing is enclosed. Without a size property nodes count as points,
/// without a rotation property as unturned; without a layout nothing is
/// enclosed.
BoundingBox computeBoundingBox(const Graph* graph, const LayoutProperty* layout,
                               const SizeProperty* size, const DoubleProperty* rotation,
                               const BooleanProperty* selection = nullptr);

/// The same over the elements the iterators give; either may be null. The
/// function deletes the iterators it is given.
BoundingBox computeBoundingBox(Iterator<node>* nodes, Iterator<edge>* edges,
                               const LayoutProperty* layout, const SizeProperty* size,
                               const DoubleProperty* rotation,
                               const BooleanProperty* selection = nullptr);

}  // namespace vornis
