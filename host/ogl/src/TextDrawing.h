#pragma once
#include <vornis/Color.h>
#include <string>

namespace vornis {

class GlTextureCache;

/// Draws text rasterised at exactly pixels (font pixel size) in the current
/// GL matrices, the lower-left corner of its line at (left, bottom, z), one
/// screen pixel being pixelSize world units. Restores the GL state it changes.
void drawLabelText(GlTextureCache& cache, const std::string& text, int pixels, float left,
                   float bottom, float z, double pixelSize, const Color& color);

}  // namespace vornis
