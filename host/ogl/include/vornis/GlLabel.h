#pragma once
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlSimpleEntity.h>
#include <vornis/Size.h>
#include <string>

namespace vornis {

/// A line of text fitted into a box: as large as the box allows (as wide as
/// the box or as high, whichever comes first), but never smaller than
/// GlLabelBoard::MIN_PIXELS on screen: a box too small for that gets the text
/// at that size, elided with "…" to the box's width (nothing when not even
/// "…" fits), centred in the box. Drawn in the camera's world coordinates
/// (widget pixels with a 2D camera), texel for pixel. The text is rasterised
/// by Qt and kept in the current GL context's GlTextureCache, by content.
/// Drawn with a 2D camera of a scene, it keeps the scene's graph labels off
/// its box for the rest of the frame.
class GlLabel : public GlSimpleEntity {
 public:
  /// A box of size (width, height) around centre. With leftAlign the text
  /// starts at the box's left edge instead of being centred.
  GlLabel(Coord centre, Size size, Color color, bool leftAlign = false);

  void setText(const std::string& text) { this->text = text; }
  const std::string& getText() const { return text; }
  void setCenter(const Coord& centre) { this->centre = centre; }
  const Coord& getCenter() const { return centre; }
  void setSize(const Size& size) { this->size = size; }
  const Size& getSize() const { return size; }
  void setColor(const Color& color) { this->color = color; }
  const Color& getColor() const { return color; }
  bool isLeftAligned() const { return leftAlign; }

  /// Draws nothing for an empty text, a box without area or without a
  /// current GL context.
  void draw(float lod, Camera* camera) override;
  /// The box given (centre, size).
  BoundingBox getBoundingBox() const override;

  /// The text as drawn in a box of that many screen pixels, and its font
  /// pixel size; false when nothing is drawn. minimum is the smallest
  /// readable size (more than GlLabelBoard::MIN_PIXELS on a high-density
  /// screen, where draw takes it from the scene's board).
  bool fit(double boxWidth, double boxHeight, std::string& shown, int& pixels,
           int minimum = GlLabelBoard::MIN_PIXELS) const;

 private:
  Coord centre;
  Size size;
  Color color;
  bool leftAlign;
  std::string text;
};

}  // namespace vornis
