/*
 * Draws one line of text as a textured quad, taking its raster from the texture cache and scaling
 * it from pixels to world units. It needs a current GL context with the view's matrices already
 * loaded.
 */
#include "TextDrawing.h"

#include <GL/gl.h>

#include <vornis/GlLabelBoard.h>
#include <vornis/internal/GlTextureCache.h>
#include <cmath>

namespace vornis {

void drawLabelText(GlTextureCache& cache, const std::string& text, int pixels, float left,
                   float bottom, float z, double pixelSize, const Color& color) {
  // Writing the test as a negated comparison also rejects NaN, which a plain pixelSize <= 0.0
  // would let through.
  if (text.empty() || pixels <= 0 || !(pixelSize > 0.0) || !std::isfinite(pixelSize)) return;
  const GlTextureCache::Texture* texture =
      cache.getLabelTexture(text, pixels, GlLabelBoard::lineHeight(pixels));
  if (!texture || texture->height <= 0) return;
  // A texture 120 pixels wide at 0.5 units per pixel spans 60 units.
  const float width = float(texture->width * pixelSize);
  const float height = float(texture->height * pixelSize);

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  // Modulation multiplies the texels by the current colour, which is how the text gets its colour
  // and alpha.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4ub(color.r, color.g, color.b, color.a);
  glBegin(GL_QUADS);
  glTexCoord2f(0.f, 0.f);
  glVertex3f(left, bottom, z);
  glTexCoord2f(1.f, 0.f);
  glVertex3f(left + width, bottom, z);
  glTexCoord2f(1.f, 1.f);
  glVertex3f(left + width, bottom + height, z);
  glTexCoord2f(0.f, 1.f);
  glVertex3f(left, bottom + height, z);
  glEnd();
  glPopAttrib();
}

}  // namespace vornis
