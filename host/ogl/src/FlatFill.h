#pragma once
#include <GL/gl.h>
#include <vornis/Color.h>
#include <vornis/internal/GlTextureCache.h>

namespace vornis {

/// Saves the GL state (the groups in extraAttribBits too) and sets it up for
/// a blended, unlit 2D fill in colour, textured (modulated) when a texture
/// is given. The caller draws, then calls glPopAttrib().
inline void beginFlatFill(const GlTextureCache::Texture* texture, const Color& colour,
                          GLbitfield extraAttribBits = 0) {
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT |
               GL_POLYGON_BIT | extraAttribBits);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->id);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  } else {
    glDisable(GL_TEXTURE_2D);
  }
  glColor4ub(colour.r, colour.g, colour.b, colour.a);
}

}  // namespace vornis
