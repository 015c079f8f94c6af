/*
 * Draws a filled, optionally textured rectangle fixed to the viewport: draw swaps both matrices
 * for a projection in viewport pixels, emits one quad and puts the matrices back.
 */
#include <vornis/Gl2DRect.h>

#include <GL/gl.h>

#include <vornis/Camera.h>
#include <vornis/internal/GlTextureCache.h>

#include "FlatFill.h"

namespace vornis {

Gl2DRect::Gl2DRect(float top, float bottom, float left, float right, const std::string& textureName,
                   bool inPercent)
    : top(top),
      bottom(bottom),
      left(left),
      right(right),
      textureName(textureName),
      inPercent(inPercent) {}

// The corners are returned as stored, so with inPercent the box is in fractions of the viewport,
// not in pixels.
BoundingBox Gl2DRect::getBoundingBox() const {
  return BoundingBox(Coord(left, bottom, 0.f), Coord(right, top, 0.f));
}

void Gl2DRect::draw(float, Camera* camera) {
  Viewport vp;
  if (camera) {
    vp = camera->getViewport();
  } else {
    GLint current[4];
    glGetIntegerv(GL_VIEWPORT, current);
    vp = Viewport(current[0], current[1], current[2], current[3]);
  }
  float x0 = left, x1 = right, y0 = bottom, y1 = top;
  // The stored values are fractions of 1, not of 100: left = 0.25 in a viewport 800 wide gives x0
  // = 200.
  if (inPercent) {
    x0 *= vp.width;
    x1 *= vp.width;
    y0 *= vp.height;
    y1 *= vp.height;
  }
  const GlTextureCache::Texture* texture = nullptr;
  if (!textureName.empty())
    if (GlTextureCache* cache = GlTextureCache::forCurrentContext())
      texture = cache->getImageTexture(textureName);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, vp.width, 0.0, vp.height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  beginFlatFill(texture, fillColor);
  glBegin(GL_QUADS);
  glTexCoord2f(0.f, 0.f);
  glVertex2f(x0, y0);
  glTexCoord2f(1.f, 0.f);
  glVertex2f(x1, y0);
  glTexCoord2f(1.f, 1.f);
  glVertex2f(x1, y1);
  glTexCoord2f(0.f, 1.f);
  glVertex2f(x0, y1);
  glEnd();
  // Undoes the attribute push that beginFlatFill has to leave open, as nothing in this method
  // pushes attributes.
  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace vornis
