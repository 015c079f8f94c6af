#pragma once
// What the renderer draws where the input data has no colour property.
#include <vornis/Color.h>

namespace vornis {

inline const Color DEFAULT_FILL(200, 200, 200, 255);
inline const Color DEFAULT_BORDER(0, 0, 0, 255);
inline const Color DEFAULT_EDGE(0, 0, 0, 255);

}  // namespace vornis
