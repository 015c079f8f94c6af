#include "TextDrawing.h"

#include <GL/gl.h>

#include <vornis/GlTextureCache.h>
#include <algorithm>
#include <cmath>

namespace vornis {

void drawFittedText(GlTextureCache& cache, const std::string& text, const Coord& centre,
                    float boxWidth, float boxHeight, const Color& color, bool leftAlign,
                    double pixelSize) {
  if (text.empty() || !(boxWidth > 0.f) || !(boxHeight > 0.f) || !(pixelSize > 0.0)) return;
  double screenHeight = boxHeight / pixelSize;
  if (!std::isfinite(screenHeight) || screenHeight < 1.0) return;
  // Text squeezed below one pixel of width shows nothing; skip rasterising it.
  if (!(boxWidth / pixelSize >= 1.0)) return;
  const GlTextureCache::Texture* texture =
      cache.getTextTexture(text, int(std::min(screenHeight, 1024.0)));
  if (!texture || texture->height <= 0) return;
  float aspect = float(texture->width) / float(texture->height);
  float height = std::min(boxHeight, boxWidth / aspect);
  float width = height * aspect;
  float left = leftAlign ? centre.x - boxWidth / 2.f : centre.x - width / 2.f;
  float bottom = centre.y - height / 2.f;

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->id);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4ub(color.r, color.g, color.b, color.a);
  glBegin(GL_QUADS);
  glTexCoord2f(0.f, 0.f);
  glVertex3f(left, bottom, centre.z);
  glTexCoord2f(1.f, 0.f);
  glVertex3f(left + width, bottom, centre.z);
  glTexCoord2f(1.f, 1.f);
  glVertex3f(left + width, bottom + height, centre.z);
  glTexCoord2f(0.f, 1.f);
  glVertex3f(left, bottom + height, centre.z);
  glEnd();
  glPopAttrib();
}

}  // namespace vornis
