#pragma once
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <string>

namespace vornis {

class GlTextureCache;

/// Draws text in the current GL matrices as large as fits the box of size
/// (boxWidth, boxHeight) around centre, keeping its aspect ratio; centred,
/// or starting at the box's left edge. pixelSize (world units per pixel)
/// chooses the texture resolution. Restores the GL state it changes.
void drawFittedText(GlTextureCache& cache, const std::string& text, const Coord& centre,
                    float boxWidth, float boxHeight, const Color& color, bool leftAlign,
                    double pixelSize);

}  // namespace vornis
