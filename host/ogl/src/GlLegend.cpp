/*
 * Draws a legend panel in the top right corner of the view: a title above either a colour ramp
 * with its end labels and an optional note, or a list of colour squares with texts. geometry()
 * measures the texts and places the panel from shown and the viewport size; panelBox() hands out
 * that box and draw() paints into it. Coordinates are pixels inside the viewport with y growing
 * upwards. draw() moves y down by the same steps that geometry() adds up into the height, so a
 * change to one needs the same change in the other.
 */
#include <vornis/GlLegend.h>

#include <GL/gl.h>

#include <vornis/Camera.h>
#include <vornis/Gl2DRect.h>
#include <vornis/GlLabel.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlScene.h>
#include <algorithm>

namespace vornis {

namespace {

constexpr int PADDING = 8;       // inside the panel
constexpr int RAMP_WIDTH = 180;  // pixels, at most
constexpr int RAMP_HEIGHT = 14;
constexpr int SWATCH = 12;                // an entry's colour square
constexpr int SWATCH_GAP = 6;             // from the square to its text
constexpr double MAX_WIDTH_SHARE = 0.45;  // of the view's width
const Color PANEL_COLOR(255, 255, 255, 235);
const Color BORDER_COLOR(150, 150, 150, 255);
const Color TEXT_COLOR(0, 0, 0, 255);

// Allows two pixels beyond the measured text, as getLabelTexture() does for its images; an empty
// text takes no room at all.
int textWidth(const std::string& text, int pixels) {
  return text.empty() ? 0 : GlLabelBoard::qtWidth(text, pixels) + 2;
}

int lineOf(int pixels) {
  return GlLabelBoard::lineHeight(pixels);
}

void fill(float left, float bottom, float right, float top, const Color& color, Camera* camera) {
  // Gl2DRect takes top, bottom, left, right, unlike the order of this function's own parameters.
  Gl2DRect rect(top, bottom, left, right);
  rect.setFillColor(color);
  rect.draw(0, camera);
}

// A text left-aligned from left, its line's bottom at bottom, at most width wide.
void text(const std::string& content, int pixels, float left, float bottom, float width,
          Camera* camera, bool rightAligned = false) {
  if (content.empty() || width < 1) return;
  const float height = float(lineOf(pixels));
  // A right-aligned label gets a box shrunk to its text and pushed to the right end: with left
  // 100, width 90 and a text 30 wide, w is 30 and x is 160. A text wider than the room keeps the
  // full width.
  const float w = rightAligned ? std::min(width, float(textWidth(content, pixels))) : width;
  const float x = rightAligned ? left + width - w : left;
  // The label is placed by its centre, hence the halves.
  GlLabel label(Coord(x + w / 2.f, bottom + height / 2.f, 0.f), Size(w, height, 0.f), TEXT_COLOR,
                true);
  label.setText(content);
  label.draw(0, camera);
}

}  // namespace

struct GlLegend::Geometry {
  // Stays true until every other field is set, so callers test it before using the box.
  bool empty = true;
  float left = 0, bottom = 0, right = 0, top = 0;  // the panel
  float inner = 0;                                 // width inside the padding
  std::size_t entries = 0;
};

GlLegend::Geometry GlLegend::geometry(int viewportWidth, int viewportHeight) const {
  Geometry g;
  // Without a title there is no legend, whatever ramp or entries are set; nor is there one in a
  // view that the margins alone fill.
  if (shown.title.empty() || viewportWidth <= 2 * MARGIN || viewportHeight <= 2 * MARGIN) return g;
  int width = textWidth(shown.title, TITLE_PIXELS);
  int height = lineOf(TITLE_PIXELS);
  // A ramp takes precedence over entries, which then stay uncounted at 0.
  if (!shown.ramp.empty()) {
    // A ramp asks for at least RAMP_WIDTH, more if its texts need it; the 12 keeps the low and
    // high labels apart. The cap further down can still make it narrower.
    width = std::max({width, RAMP_WIDTH,
                      textWidth(shown.low, TEXT_PIXELS) + textWidth(shown.high, TEXT_PIXELS) + 12,
                      textWidth(shown.note, TEXT_PIXELS)});
    height += 4 + RAMP_HEIGHT + 2 + lineOf(TEXT_PIXELS);
    if (!shown.note.empty()) height += lineOf(TEXT_PIXELS);
  } else {
    g.entries = std::min(shown.entries.size(), MAX_ENTRIES);
    for (std::size_t i = 0; i < g.entries; ++i)
      width = std::max(width, SWATCH + SWATCH_GAP + textWidth(shown.entries[i].text, TEXT_PIXELS));
    height += 4 + int(g.entries) * lineOf(TEXT_PIXELS);
  }
  const int widest = int(viewportWidth * MAX_WIDTH_SHARE) - 2 * PADDING;
  // In a view 1000 wide the inner width is at most 450 - 16 = 434. The floor of 40 wins over the
  // share in a narrow view: at 100 wide, 45 - 16 = 29 becomes 40.
  g.inner = float(std::max(40, std::min(width, widest)));
  g.right = float(viewportWidth - MARGIN);
  // The top right corner is fixed by the margins, so a larger legend grows to the left and
  // downwards.
  g.left = g.right - g.inner - 2 * PADDING;
  g.top = float(viewportHeight - MARGIN);
  g.bottom = g.top - float(height + 2 * PADDING);
  g.empty = false;
  return g;
}

BoundingBox GlLegend::panelBox(int viewportWidth, int viewportHeight) const {
  const Geometry g = geometry(viewportWidth, viewportHeight);
  if (g.empty) return BoundingBox();
  return BoundingBox(Coord(g.left, g.bottom, 0.f), Coord(g.right, g.top, 0.f));
}

void GlLegend::draw(float, Camera* camera) {
  Viewport vp;
  if (camera) {
    vp = camera->getViewport();
  } else {
    GLint current[4];
    glGetIntegerv(GL_VIEWPORT, current);
    vp = Viewport(current[0], current[1], current[2], current[3]);
  }
  const Geometry g = geometry(vp.width, vp.height);
  // Set before the early return, so that a legend no longer shown leaves no old box behind.
  lastPanel = g.empty ? BoundingBox() : panelBox(vp.width, vp.height);
  if (g.empty) return;
  // Saves the switches and blending changed below for glPopAttrib() at the end. A return between
  // the two would leave the attribute stack unbalanced.
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Border, then the panel one pixel inside it.
  fill(g.left - 1, g.bottom - 1, g.right + 1, g.top + 1, BORDER_COLOR, camera);
  fill(g.left, g.bottom, g.right, g.top, PANEL_COLOR, camera);
  // The reserved rectangle includes the one-pixel border and is shifted by the viewport's origin,
  // which the panel's own coordinates leave out.
  if (camera && camera->getScene())
    camera->getScene()->getLabelBoard().reserve(vp.x + g.left - 1, vp.y + g.bottom - 1,
                                                vp.x + g.right + 1, vp.y + g.top + 1);
  const float x = g.left + PADDING;
  float y = g.top - PADDING - float(lineOf(TITLE_PIXELS));
  text(shown.title, TITLE_PIXELS, x, y, g.inner, camera);
  y -= 4;
  if (!shown.ramp.empty()) {
    // Each colour gets an equal share, the first at the low end: 5 colours over 180 pixels are 36
    // wide each.
    const float step = g.inner / float(shown.ramp.size());
    for (std::size_t i = 0; i < shown.ramp.size(); ++i)
      fill(x + step * float(i), y - RAMP_HEIGHT, x + step * float(i + 1), y, shown.ramp[i], camera);
    y -= RAMP_HEIGHT + 2 + float(lineOf(TEXT_PIXELS));
    const float half = g.inner / 2.f;
    text(shown.low, TEXT_PIXELS, x, y, half, camera);
    text(shown.high, TEXT_PIXELS, x + half, y, half, camera, true);
    if (!shown.note.empty()) {
      y -= float(lineOf(TEXT_PIXELS));
      text(shown.note, TEXT_PIXELS, x, y, g.inner, camera);
    }
  } else {
    const float line = float(lineOf(TEXT_PIXELS));
    // Entries past MAX_ENTRIES are neither measured nor drawn.
    for (std::size_t i = 0; i < g.entries; ++i) {
      y -= line;
      const Entry& e = shown.entries[i];
      const float middle = y + line / 2.f;
      fill(x, middle - SWATCH / 2.f, x + SWATCH, middle + SWATCH / 2.f, e.color, camera);
      text(e.text, TEXT_PIXELS, x + SWATCH + SWATCH_GAP, y, g.inner - SWATCH - SWATCH_GAP, camera);
    }
  }
  glPopAttrib();
}

}  // namespace vornis
