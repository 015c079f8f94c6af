/*
 * Draws a vertical scale bar in the top left corner, with a title above it and a round length
 * beside it. setMeasure() names the camera to measure through and the world units per unit of
 * length; draw() asks that camera how many pixels a unit takes, picks a fitting length and paints
 * through the camera passed to it. The results of the last draw are cleared first and filled in
 * only after painting, so they stay empty whenever no bar was drawn. The measured camera is not
 * copied and must live as long as draw() may use it.
 */
#include <vornis/GlScaleBar.h>

#include <GL/gl.h>

#include <vornis/Camera.h>
#include <vornis/Color.h>
#include <vornis/Gl2DRect.h>
#include <vornis/GlLabel.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlScene.h>
#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vornis {

namespace {

constexpr int PADDING = 8;
constexpr int TICK = 8;     // the end ticks' width
constexpr int BAR_GAP = 8;  // from the bar to its number
constexpr int MIN_BAR_PIXELS = 12;
const Color PANEL_COLOR(255, 255, 255, 235);
const Color BORDER_COLOR(150, 150, 150, 255);
const Color INK(0, 0, 0, 255);

void fill(float left, float bottom, float right, float top, const Color& color, Camera* camera) {
  Gl2DRect rect(top, bottom, left, right);
  rect.setFillColor(color);
  rect.draw(0, camera);
}

int textWidth(const std::string& text, int pixels) {
  return text.empty() ? 0 : GlLabelBoard::qtWidth(text, pixels) + 2;
}

void text(const std::string& content, int pixels, float left, float bottom, Camera* camera) {
  const float w = float(textWidth(content, pixels));
  const float h = float(GlLabelBoard::lineHeight(pixels));
  GlLabel label(Coord(left + w / 2.f, bottom + h / 2.f, 0.f), Size(w, h, 0.f), INK, true);
  label.setText(content);
  label.draw(0, camera);
}

}  // namespace

void GlScaleBar::setMeasure(const Camera* worldCamera, double worldPerUnit) {
  world = worldCamera;
  // Zero, negative, infinite and NaN scales all become 0, which draw() takes as having nothing to
  // measure.
  perUnit = std::isfinite(worldPerUnit) && worldPerUnit > 0 ? worldPerUnit : 0;
}

double GlScaleBar::roundLength(double most) {
  // Written as a negation so that NaN is turned away too.
  if (!(most > 0) || !std::isfinite(most)) return 0;
  const double power = std::pow(10.0, std::floor(std::log10(most)));
  // Tries the largest step first: for 37 the power is 10, 50 is too long and 20 fits. The tiny
  // slack keeps a limit that rounding left just under 5 from dropping to 2.
  for (double step : {5.0, 2.0, 1.0})
    if (step * power <= most * (1 + 1e-9)) return step * power;
  // The power of ten is at most the limit apart from rounding in the logarithm, so this is only a
  // fallback.
  return power;
}

std::string GlScaleBar::lengthText(double length) {
  char buffer[32];
  // Six significant digits without trailing zeros: 0.5 stays 0.5, while 1000000 becomes 1e+06. The
  // buffer has ample room for this format.
  std::snprintf(buffer, sizeof buffer, "%g", length);
  return buffer;
}

void GlScaleBar::draw(float, Camera* camera) {
  lastPanel = BoundingBox();
  lastLength = 0;
  lastText.clear();
  if (!camera || !world || perUnit <= 0) return;
  const Viewport vp = camera->getViewport();
  // Pixels per world unit along y, as the tree's camera maps it now.
  const Coord centre = world->getCenter();
  const Coord a = world->worldTo2DViewport(centre);
  const Coord b = world->worldTo2DViewport(centre + Coord(0.f, 1.f, 0.f));
  // The absolute value makes the measure independent of which way y runs on the screen.
  const double pixelsPerWorld = std::fabs(double(b.y) - double(a.y));
  const double pixelsPerUnit = pixelsPerWorld * perUnit;
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return;
  // At 4 pixels per world unit and 10 world units per unit, one unit takes 40 pixels. If the bar
  // may have 100 pixels, the limit is 2.5 units, the length 2 and the bar 80 pixels.
  const double length = roundLength(MAX_BAR_PIXELS / pixelsPerUnit);
  const float bar = float(length * pixelsPerUnit);
  // A length of 0 from roundLength() ends here as well.
  if (bar < MIN_BAR_PIXELS) return;
  const std::string number = lengthText(length);
  const int line = GlLabelBoard::lineHeight(TEXT_PIXELS);
  const int titleLine = GlLabelBoard::lineHeight(TITLE_PIXELS);
  const float width = float(
      std::max(textWidth(title, TITLE_PIXELS), TICK + BAR_GAP + textWidth(number, TEXT_PIXELS)));
  // The number's line may be taller than a short bar, so the larger of the two counts. The 4 is
  // the gap below the title, taken off y again when drawing.
  const float height = float(titleLine + 4) + std::max(bar, float(line));
  const float left = float(MARGIN), top = float(vp.height - MARGIN);
  const float right = left + width + 2 * PADDING, bottom = top - height - 2 * PADDING;
  // A panel that does not fit is left out whole; this comes before the attributes are pushed, so
  // nothing needs restoring.
  if (right >= vp.width || bottom <= 0) return;

  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  fill(left - 1, bottom - 1, right + 1, top + 1, BORDER_COLOR, camera);
  fill(left, bottom, right, top, PANEL_COLOR, camera);
  if (camera->getScene())
    camera->getScene()->getLabelBoard().reserve(vp.x + left - 1, vp.y + bottom - 1,
                                                vp.x + right + 1, vp.y + top + 1);
  const float x = left + PADDING;
  float y = top - PADDING - float(titleLine);
  text(title, TITLE_PIXELS, x, y, camera);
  y -= 4;
  // The bar from y down by its length, ticks at both ends.
  const float barTop = y, barBottom = y - bar, middle = x + TICK / 2.f;
  fill(middle - 1, barBottom, middle + 1, barTop, INK, camera);
  // Both ticks lie inside the bar's ends, so the distance between their outer edges is exactly the
  // length shown.
  fill(x, barTop - 2, x + TICK, barTop, INK, camera);
  fill(x, barBottom, x + TICK, barBottom + 2, INK, camera);
  text(number, TEXT_PIXELS, x + TICK + BAR_GAP, (barTop + barBottom) / 2.f - line / 2.f, camera);
  glPopAttrib();
  lastPanel = BoundingBox(Coord(left, bottom, 0.f), Coord(right, top, 0.f));
  lastLength = length;
  lastText = number;
}

}  // namespace vornis
