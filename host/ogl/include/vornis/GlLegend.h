#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Color.h>
#include <vornis/GlSimpleEntity.h>
#include <vornis/Viewport.h>
#include <string>
#include <vector>

namespace vornis {

/// The key of a colouring, drawn in the top right corner of a view in
/// widget pixels: a title (what the colours stand for), then either a
/// colour ramp with the figures at its two ends and an optional note
/// ("log scale"), or a list of colour swatches with their texts ("pdf
/// (1,204)"). It sits on a white panel with a thin grey border, and keeps
/// the scene's graph labels off that panel for the rest of the frame.
///
/// Draw it with a 2D camera of the scene (Camera(scene, false)); with no
/// camera it uses the current GL viewport and reserves nothing. Texts are
/// GlLabels (cached textures), so a frame costs a few quads per entry; an
/// empty title draws nothing.
class GlLegend : public GlSimpleEntity {
 public:
  /// Font pixel sizes of the title and of the other texts.
  static constexpr int TITLE_PIXELS = 16;
  static constexpr int TEXT_PIXELS = 13;
  /// Pixels between the panel and the view's edges.
  static constexpr int MARGIN = 10;
  /// At most this many entries are listed.
  static constexpr std::size_t MAX_ENTRIES = 16;

  struct Entry {
    Color color;
    std::string text;
  };
  struct Content {
    std::string title;
    /// The ramp's colours from low to high, drawn side by side; empty for
    /// a list of entries.
    std::vector<Color> ramp;
    std::string low, high;  ///< the figures under the ramp's two ends
    std::string note;       ///< a line under the ramp, e.g. "log scale"
    std::vector<Entry> entries;
  };

  GlLegend() = default;
  explicit GlLegend(Content content) : shown(std::move(content)) {}

  void setContent(Content content) { shown = std::move(content); }
  const Content& content() const { return shown; }

  void draw(float lod, Camera* camera) override;
  /// The panel's box when last drawn, in pixels (y up); invalid before.
  BoundingBox getBoundingBox() const override { return lastPanel; }
  /// The panel's box in a viewport of that size, pixels from its bottom
  /// left corner (y up); invalid when there is nothing to show.
  BoundingBox panelBox(int viewportWidth, int viewportHeight) const;

 private:
  struct Geometry;
  Geometry geometry(int viewportWidth, int viewportHeight) const;

  Content shown;
  BoundingBox lastPanel;
};

}  // namespace vornis
