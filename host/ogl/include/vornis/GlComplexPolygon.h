#pragma once
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <vornis/GlSimpleEntity.h>
#include <string>
#include <vector>

namespace vornis {

/// A simple polygon, convex or not, filled and optionally outlined, in the
/// camera's world coordinates (widget pixels with a 2D camera). The outline
/// is tessellated once, on the CPU, with the GLU tessellator (odd winding
/// rule), so concave shapes fill correctly.
class GlComplexPolygon : public GlSimpleEntity {
 public:
  /// outlineType 0 joins the points with straight lines; it is the only
  /// type, other values draw the same. textureName is an image file
  /// stretched over the bounding box; empty for none.
  GlComplexPolygon(const std::vector<Coord>& points, Color fillColor, int outlineType = 0,
                   const std::string& textureName = "");

  void setFillColor(const Color& color) { fillColor = color; }
  const Color& getFillColor() const { return fillColor; }
  /// Whether the outline is drawn; on by default.
  void setOutlineMode(bool outlined) { outlineMode = outlined; }
  bool getOutlineMode() const { return outlineMode; }
  /// Opaque black by default.
  void setOutlineColor(const Color& color) { outlineColor = color; }
  const Color& getOutlineColor() const { return outlineColor; }
  void setOutlineSize(float pixels) { outlineSize = pixels; }
  float getOutlineSize() const { return outlineSize; }
  void setTexture(const std::string& name) { textureName = name; }
  const std::string& getTexture() const { return textureName; }

  const std::vector<Coord>& getPoints() const { return points; }
  /// The fill as triangles, three points each.
  const std::vector<Coord>& getTriangles() const { return triangles; }

  void draw(float lod, Camera* camera) override;
  BoundingBox getBoundingBox() const override { return box; }

 private:
  std::vector<Coord> points;
  std::vector<Coord> triangles;
  BoundingBox box;
  Color fillColor;
  Color outlineColor{0, 0, 0, 255};
  bool outlineMode = true;
  float outlineSize = 1.f;
  std::string textureName;
};

}  // namespace vornis
