/*
 * Draws one line of text in a box given by centre and size, in the largest font that fits,
 * shortened when that font would be unreadably small. Drawing converts the box to pixels, lets
 * fit() choose text and font size, then scales the measurements back by the camera's pixel size.
 * Under a 2D camera the area is also reserved on the scene's label board.
 */
#include <vornis/GlLabel.h>

#include <vornis/Camera.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlScene.h>
#include <vornis/internal/GlTextureCache.h>
#include <algorithm>
#include <cmath>

#include "TextDrawing.h"

namespace vornis {

namespace {

constexpr int LARGEST_PIXELS = 256;

int measured(const std::string& text, int pixels) {
  return GlLabelBoard::qtWidth(text, pixels) + 2;
}

}  // namespace

GlLabel::GlLabel(Coord centre, Size size, Color color, bool leftAlign)
    : centre(centre), size(size), color(color), leftAlign(leftAlign) {}

BoundingBox GlLabel::getBoundingBox() const {
  Coord half(size.getW() / 2.f, size.getH() / 2.f, 0.f);
  return BoundingBox(centre - half, centre + half);
}

bool GlLabel::fit(double boxWidth, double boxHeight, std::string& shown, int& pixels,
                  int minimum) const {
  // On failure shown stays empty and pixels keeps its value. The negated comparisons below also
  // reject NaN.
  shown.clear();
  if (text.empty() || !(boxWidth >= 1.0) || !(boxHeight > 0.0) || !std::isfinite(boxWidth) ||
      !std::isfinite(boxHeight))
    return false;
  // Never shape more than the box can show.
  std::string clipped =
      GlLabelBoard::clipText(text, std::size_t(std::clamp(boxWidth / 3.0, 4.0, 1024.0)));
  // As large as the box allows...
  int f = std::clamp(int(boxHeight / 1.2), 1, LARGEST_PIXELS);
  int w = measured(clipped, f);
  if (w > boxWidth) {
    // Width grows roughly with font size: 200 measured at size 20 for a box 100 wide gives 10.
    // Rounding may leave that slightly too wide, hence the few single steps down.
    f = std::max(1, int(f * boxWidth / w));
    for (int tries = 0; tries < 4 && f > minimum && measured(clipped, f) > boxWidth; ++tries) --f;
  }
  // ...but never below the readable minimum: elided to the box instead.
  if (f < minimum) {
    // A low box leads here too; height is not checked again, so the text may stand taller than its
    // box.
    f = minimum;
    clipped = GlLabelBoard::elide(&measured, clipped, f, float(boxWidth));
    if (clipped.empty()) return false;
  }
  shown = clipped;
  pixels = f;
  return true;
}

void GlLabel::draw(float, Camera* camera) {
  if (text.empty()) return;
  GlTextureCache* cache = GlTextureCache::forCurrentContext();
  if (!cache) return;
  double pixelSize = camera ? camera->getPixelSize() : 1.0;
  if (!(pixelSize > 0.0)) return;
  std::string shown;
  int pixels = 0;
  const int minimum = camera && camera->getScene() ? camera->getScene()->getLabelBoard().minPixels()
                                                   : GlLabelBoard::MIN_PIXELS;
  if (!fit(size.getW() / pixelSize, size.getH() / pixelSize, shown, pixels, minimum)) return;
  float width = float(measured(shown, pixels) * pixelSize);
  float height = float(GlLabelBoard::lineHeight(pixels) * pixelSize);
  float left = leftAlign ? centre.x - size.getW() / 2.f : centre.x - width / 2.f;
  float bottom = centre.y - height / 2.f;
  if (camera && !camera->is3D()) {
    // Whole pixels: the text's texels land on the screen's.
    left = std::round(left);
    bottom = std::round(bottom);
    // The graph labels of the frame keep off this text.
    if (GlScene* scene = camera->getScene()) {
      const Viewport vp = camera->getViewport();
      // Reserves the union of text and box, since either may be larger. The board's beginScene()
      // and beginOverlay() drop reservations, so this must run after them and before place().
      scene->getLabelBoard().reserve(
          vp.x + std::min(left, centre.x - size.getW() / 2.f),
          vp.y + std::min(bottom, centre.y - size.getH() / 2.f),
          vp.x + std::max(left + width, centre.x + size.getW() / 2.f),
          vp.y + std::max(bottom + height, centre.y + size.getH() / 2.f));
    }
  }
  drawLabelText(*cache, shown, pixels, left, bottom, centre.z, pixelSize, color);
}

}  // namespace vornis
