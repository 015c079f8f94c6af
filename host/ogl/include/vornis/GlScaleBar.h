#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/GlSimpleEntity.h>
#include <string>

namespace vornis {

class Camera;

/// The scale of a phylogram's depth axis, drawn in the top left corner of a
/// view in widget pixels: on a white panel with a thin grey border (as the
/// legend), a title ("branch length"), a vertical bar with end ticks, as
/// long on screen as a round length of the tree's unit (1, 2 or 5 times a
/// power of ten) and at most MAX_BAR_PIXELS, and that length beside it
/// ("0.05"). The bar follows the zoom of the camera that draws the tree,
/// read at each frame, and keeps the scene's graph labels off its panel.
///
/// Draw it with a 2D camera of the scene, as a foreground. Nothing is drawn
/// without a measure (setMeasure with worldPerUnit 0) or a camera.
class GlScaleBar : public GlSimpleEntity {
 public:
  static constexpr int TITLE_PIXELS = 13;
  static constexpr int TEXT_PIXELS = 16;
  static constexpr int MARGIN = 10;
  static constexpr int MAX_BAR_PIXELS = 120;

  /// worldCamera draws the tree (not owned; it must outlive the bar's use),
  /// worldPerUnit its world units per unit of branch length (0: no bar).
  void setMeasure(const Camera* worldCamera, double worldPerUnit);
  void setTitle(std::string text) { title = std::move(text); }

  void draw(float lod, Camera* camera) override;
  /// The panel's box when last drawn, in pixels (y up); invalid before.
  BoundingBox getBoundingBox() const override { return lastPanel; }
  /// The length the bar stood for in the last frame (0: none drawn) and its text.
  double shownLength() const { return lastLength; }
  const std::string& shownText() const { return lastText; }

  /// The largest of 1, 2 or 5 times a power of ten that is at most most (> 0).
  static double roundLength(double most);
  /// A length as the bar writes it: "0.05", "2", "1e-06".
  static std::string lengthText(double length);

 private:
  const Camera* world = nullptr;
  double perUnit = 0;
  std::string title = "branch length";
  BoundingBox lastPanel;
  double lastLength = 0;
  std::string lastText;
};

}  // namespace vornis
