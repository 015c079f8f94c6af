#include <vornis/GlLabel.h>

#include <vornis/Camera.h>
#include <vornis/GlTextureCache.h>

#include "TextDrawing.h"

namespace vornis {

GlLabel::GlLabel(Coord centre, Size size, Color color, bool leftAlign)
    : centre(centre), size(size), color(color), leftAlign(leftAlign) {}

BoundingBox GlLabel::getBoundingBox() const {
  Coord half(size.getW() / 2.f, size.getH() / 2.f, 0.f);
  return BoundingBox(centre - half, centre + half);
}

void GlLabel::draw(float, Camera* camera) {
  if (text.empty()) return;
  GlTextureCache* cache = GlTextureCache::forCurrentContext();
  if (!cache) return;
  double pixelSize = camera ? camera->getPixelSize() : 1.0;
  drawFittedText(*cache, text, centre, size.getW(), size.getH(), color, leftAlign, pixelSize);
}

}  // namespace vornis
