// The GL submission of the mark buffers: client-side vertex arrays, one draw
// call per kind, colours from an array or one colour for all.
#include <GL/gl.h>

#include <vornis/GlGraphRenderingParameters.h>
#include <algorithm>

#include "MarkBuffers.h"

namespace vornis {

// Both arrays are passed with stride 0, so GL steps by exactly three floats or four bytes; padding
// in either type would shift each vertex after the first.
static_assert(sizeof(Coord) == 3 * sizeof(float), "Coord is handed to glVertexPointer");
static_assert(sizeof(Color) == 4, "Color is handed to glColorPointer");

namespace {

constexpr float MIN_BORDER_WIDTH = 2.f;  // pixels: a highlight border is seen

// Sets the colour array state in both branches, so no kind inherits it from the draw before. The
// single colour is also sent afresh each time, because GL leaves the current colour undefined
// after drawing with a colour array.
void colorSource(const UniformColors& colors) {
  if (colors.isUniform()) {
    glDisableClientState(GL_COLOR_ARRAY);
    const Color& c = colors.uniform();
    glColor4ub(c.r, c.g, c.b, c.a);
  } else {
    glEnableClientState(GL_COLOR_ARRAY);
    // GL reads one colour per vertex here, not per quad, so the array must be as long as the
    // vertex array.
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, colors.data());
  }
}

void drawArrays(GLenum mode, const std::vector<Coord>& vertices, const UniformColors& colors) {
  if (vertices.empty()) return;
  glVertexPointer(3, GL_FLOAT, 0, vertices.data());
  colorSource(colors);
  glDrawArrays(mode, 0, GLsizei(vertices.size()));
}

}  // namespace

void MarkBuffers::submit(const GlGraphRenderingParameters& parameters) const {
  // The server and client stacks are separate: this one covers blending, polygon mode, widths and
  // current colour, the next the array pointers and enables. The pops below mirror the pushes.
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT |
               GL_COLOR_BUFFER_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // Without the depth test, later calls paint over earlier ones, so the order of the draws below
  // decides what stays visible.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  drawArrays(GL_QUADS, areaQuads, areaColors);
  glLineWidth(parameters.getLineWidth());
  drawArrays(GL_LINES, lines, lineColors);
  if (parameters.isDisplayNodeBorders()) drawArrays(GL_QUADS, ringQuads, ringColors);
  if (!markQuads.empty()) {
    glVertexPointer(3, GL_FLOAT, 0, markQuads.data());
    glDisableClientState(GL_COLOR_ARRAY);
    glColor4ub(markColour.r, markColour.g, markColour.b, markColour.a);
    glDrawArrays(GL_QUADS, 0, GLsizei(markQuads.size()));
  }
  drawArrays(GL_QUADS, fillQuads, fillColors);
  if (!borderQuads.empty() && parameters.isDisplayNodeBorders()) {
    // A line width of 1 gives borders 2 pixels wide, while 5 stays 5.
    glLineWidth(std::max(parameters.getLineWidth(), MIN_BORDER_WIDTH));
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    drawArrays(GL_QUADS, borderQuads, borderColors);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  }
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace vornis
