/*
 * Fills a polygon that may be concave or cross itself, and can draw its outline. The constructor
 * does the costly part once: it drops points that are not finite, grows the box and has the GLU
 * tessellator turn the contour into a plain list of triangles. The tessellator reports through
 * callbacks that share one Tessellation, passed to them as the data pointer. draw then only
 * replays the stored triangles, textured across the box, and the kept points as a loop.
 */
#include <vornis/GlComplexPolygon.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <vornis/Camera.h>
#include <vornis/GlScene.h>
#include <vornis/internal/GlTextureCache.h>
#include <cmath>
#include <deque>

#include "FlatFill.h"

namespace vornis {

namespace {

// What the GLU tessellator callbacks fill: vertices it may create at
// crossings, and the primitives it emits turned into plain triangles.
struct Tessellation {
  std::deque<Coord> vertices;  // stable addresses, handed to the tessellator
  std::vector<Coord>* triangles = nullptr;
  GLenum mode = GL_TRIANGLES;
  std::vector<Coord> primitive;

  void finishPrimitive() {
    std::vector<Coord>& out = *triangles;
    const std::vector<Coord>& p = primitive;
    if (mode == GL_TRIANGLES) {
      for (std::size_t i = 0; i + 2 < p.size(); i += 3)
        out.insert(out.end(), {p[i], p[i + 1], p[i + 2]});
    } else if (mode == GL_TRIANGLE_FAN) {
      // All triangles share p[0]: five vertices give (0,1,2), (0,2,3) and (0,3,4).
      for (std::size_t i = 1; i + 1 < p.size(); ++i) out.insert(out.end(), {p[0], p[i], p[i + 1]});
    } else if (mode == GL_TRIANGLE_STRIP) {
      // Odd triangles swap their first two vertices to keep the winding of the even ones: four
      // vertices give (0,1,2) and (2,1,3).
      for (std::size_t i = 0; i + 2 < p.size(); ++i) {
        if (i % 2 == 0)
          out.insert(out.end(), {p[i], p[i + 1], p[i + 2]});
        else
          out.insert(out.end(), {p[i + 1], p[i], p[i + 2]});
      }
    }
    // onBegin sets only the mode, so without this the next primitive would start with the vertices
    // of this one.
    primitive.clear();
  }
};

void GLAPIENTRY onBegin(GLenum mode, void* data) {
  static_cast<Tessellation*>(data)->mode = mode;
}

void GLAPIENTRY onVertex(void* vertex, void* data) {
  static_cast<Tessellation*>(data)->primitive.push_back(*static_cast<Coord*>(vertex));
}

void GLAPIENTRY onEnd(void* data) {
  static_cast<Tessellation*>(data)->finishPrimitive();
}

// The new vertex goes into the deque because GLU keeps the pointer put in out and hands it to
// onVertex later. The blend weights go unused, as a vertex here is only a position.
void GLAPIENTRY onCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
  auto* t = static_cast<Tessellation*>(data);
  t->vertices.emplace_back(float(coords[0]), float(coords[1]), float(coords[2]));
  *out = &t->vertices.back();
}

void GLAPIENTRY onError(GLenum, void*) {}

bool finite(const Coord& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

void tessellate(const std::vector<Coord>& points, std::vector<Coord>& triangles) {
  if (points.size() < 3) return;
  GLUtesselator* tess = gluNewTess();
  if (!tess) return;
  Tessellation t;
  t.triangles = &triangles;
  gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(onBegin));
  gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(onVertex));
  gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(onEnd));
  gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(onCombine));
  gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(onError));
  // Under the odd rule an area enclosed twice stays empty, such as the middle of a five-pointed
  // star drawn in one stroke.
  gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  // Sized before the loop and kept until the polygon ends, since GLU is given pointers into it.
  std::vector<GLdouble> coords(3 * points.size());
  gluTessBeginPolygon(tess, &t);
  gluTessBeginContour(tess);
  for (std::size_t i = 0; i < points.size(); ++i) {
    t.vertices.push_back(points[i]);
    coords[3 * i] = points[i].x;
    coords[3 * i + 1] = points[i].y;
    coords[3 * i + 2] = points[i].z;
    gluTessVertex(tess, &coords[3 * i], &t.vertices.back());
  }
  gluTessEndContour(tess);
  gluTessEndPolygon(tess);
  gluDeleteTess(tess);
}

}  // namespace

GlComplexPolygon::GlComplexPolygon(const std::vector<Coord>& input, Color fillColor, int,
                                   const std::string& textureName)
    : fillColor(fillColor), textureName(textureName) {
  for (const Coord& p : input) {
    if (!finite(p)) continue;  // a point that is not a number would poison the tessellation
    points.push_back(p);
    box.expand(p);
  }
  // A polygon without area (a depth bar with more levels than pixels has
  // many) has nothing to fill: only its outline shows.
  if (box.isValid() && box.width() > 0.f && box.height() > 0.f) tessellate(points, triangles);
}

void GlComplexPolygon::draw(float, Camera* camera) {
  if (points.empty()) return;
  // A shape of a 2D overlay keeps the scene's graph labels off its box.
  if (camera && !camera->is3D() && camera->getScene() && box.isValid()) {
    const Viewport vp = camera->getViewport();
    camera->getScene()->getLabelBoard().reserve(vp.x + box.min.x, vp.y + box.min.y,
                                                vp.x + box.max.x, vp.y + box.max.y);
  }
  const GlTextureCache::Texture* texture = nullptr;
  if (!textureName.empty())
    if (GlTextureCache* cache = GlTextureCache::forCurrentContext())
      texture = cache->getImageTexture(textureName);
  // GL_LINE_BIT is passed because the outline changes the line width before glPopAttrib.
  beginFlatFill(texture, fillColor, GL_LINE_BIT);
  // In a box from x = 10 to 30, a point at x = 15 gets the texture coordinate 0.25. The fallback
  // of 1 keeps the divisors from being zero.
  float w = box.width() > 0.f ? box.width() : 1.f, h = box.height() > 0.f ? box.height() : 1.f;
  glBegin(GL_TRIANGLES);
  for (const Coord& p : triangles) {
    glTexCoord2f((p.x - box.min.x) / w, (p.y - box.min.y) / h);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
  // Left on, the texture would also tint the outline, sampled at the last coordinate set.
  glDisable(GL_TEXTURE_2D);
  if (outlineMode) {
    glLineWidth(outlineSize);
    glColor4ub(outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a);
    glBegin(GL_LINE_LOOP);
    for (const Coord& p : points) glVertex3f(p.x, p.y, p.z);
    glEnd();
  }
  glPopAttrib();
}

}  // namespace vornis
