#pragma once

namespace vornis {

/// The kind of a graph element, as a pick reports it.
enum ElementType { NODE = 0, EDGE = 1 };

}  // namespace vornis
