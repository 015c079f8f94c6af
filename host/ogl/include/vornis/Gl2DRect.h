#pragma once
#include <vornis/Color.h>
#include <vornis/GlSimpleEntity.h>
#include <string>

namespace vornis {

/// An axis-aligned rectangle in viewport pixels (x from the left, y up from
/// the bottom), filled with a colour and optionally textured. It sets up its
/// own pixel projection from the camera's viewport, so it draws the same
/// with a 2D or a 3D camera.
class Gl2DRect : public GlSimpleEntity {
 public:
  /// With inPercent the bounds are fractions of the viewport (0 = left or
  /// bottom edge, 1 = right or top edge) instead of pixels. textureName is
  /// an image file; empty for none, and one that cannot be read is ignored.
  Gl2DRect(float top, float bottom, float left, float right, const std::string& textureName = "",
           bool inPercent = false);

  /// The fill colour (alpha blends); opaque white by default. With a
  /// texture, it multiplies the texture.
  void setFillColor(const Color& color) { fillColor = color; }
  const Color& getFillColor() const { return fillColor; }
  void setTexture(const std::string& name) { textureName = name; }
  const std::string& getTexture() const { return textureName; }

  void draw(float lod, Camera* camera) override;
  /// The bounds as given (pixels or fractions).
  BoundingBox getBoundingBox() const override;

 private:
  float top, bottom, left, right;
  std::string textureName;
  bool inPercent;
  Color fillColor{255, 255, 255, 255};
};

}  // namespace vornis
