#pragma once
#include <vornis/Color.h>
#include <vornis/Viewport.h>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vornis {

class GlTextureCache;

/// The node labels of one frame, placed together in window pixels.
///
/// Graph renderers do not draw their labels: they submit one candidate per
/// labelled node on screen (its box in window pixels, its row, a weight
/// such as its subtree size). At the end of the frame the board places them
/// and draws them over everything: readable sizes (one per row, between
/// MIN_PIXELS and MAX_PIXELS), never overlapping, the overlay's labels first
/// and heavier nodes before lighter ones. Labels of the scene that is under
/// an overlay are drawn dimmed, as context.
///
/// Every label names its node unambiguously: inside it, or next to it
/// within its share of the row (up to half way to its neighbours), or, for
/// the overlay's crowded rows, on a line above or under the row (as far as
/// the free room there goes) hanging from a leader, a thin vertical line
/// from the node to the label that no other label covers. A node that gets
/// none of these has no label. Labels away from their node are drawn on a
/// light background, so that they read over the drawing under them.
///
/// Each scene owns a board. The scene pass submits "scene" candidates, which
/// are kept until the next scene pass (a widget repaints its overlay over the
/// kept scene image); what is submitted after beginOverlay() is "overlay".
class GlLabelBoard {
 public:
  /// Label sizes (font pixel size) on screen.
  static constexpr int MIN_PIXELS = 11;
  static constexpr int MAX_PIXELS = 20;
  /// At most this many labels are drawn in one frame.
  static constexpr int MAX_LABELS = 600;
  /// The navigator's (the overlay's) labels are never smaller than this.
  static constexpr int OVERLAY_MIN_PIXELS = 14;
  /// Between the labels sharing a line of a crowded row.
  static constexpr float WORD_GAP = 7.f;
  /// How far an overlay's label on a line away from its node may spread
  /// each side of it, in label pixel sizes: a longer text is elided.
  static constexpr float SPREAD_SIZES = 6.f;

  struct Candidate {
    std::string text;  // already cut to what can be shown (see clipText)
    // The node's box in window pixels (y up).
    float left = 0.f, bottom = 0.f, right = 0.f, top = 0.f;
    int row = 0;                  // nodes of one row share a label size
    double weight = 0.0;          // heavier first (subtree size)
    float roomBelow = 0.f;        // free pixels under the node (to the next row)
    float roomAbove = 0.f;        // free pixels over the node (to the row above)
    bool above = false;           // beside it goes above the node first (a parent's)
    const void* owner = nullptr;  // label property and node id: the same node
    unsigned int id = 0;          // in the scene and the overlay is labelled once
    Color color{0, 0, 0, 255};
    bool overlay = false;  // set by submit()
  };

  /// Where one label went.
  struct Placed {
    std::string text;  // as drawn, elided with "…" where cut
    int pixels = 0;    // font pixel size
    bool vertical = false;
    // The box the text covers, window pixels (y up).
    float left = 0.f, bottom = 0.f, right = 0.f, top = 0.f;
    Color color;
    bool overlay = false;
    unsigned int id = 0;
    /// A label away from its node hangs from a leader: the vertical line at
    /// x = leaderX from the node's edge (y leaderFrom) to the label's (y leaderTo).
    bool leader = false;
    float leaderX = 0.f, leaderFrom = 0.f, leaderTo = 0.f;
  };

  /// Width in pixels of text in the label font at a pixel size.
  using Measure = std::function<int(const std::string& text, int pixels)>;
  /// Words to add after an overlay label where room allows (a node's size,
  /// say): the text for a candidate, empty for none.
  using Decoration = std::function<std::string(const Candidate& candidate)>;

  /// A board measuring with Qt's fonts (needs a QGuiApplication to draw).
  GlLabelBoard();
  /// A board with its own measure (tests).
  explicit GlLabelBoard(Measure measure);

  /// Starts a scene pass: every candidate is dropped.
  void beginScene();
  /// Starts the overlay of a frame: the overlay's candidates of the last
  /// frame are dropped; those of the scene pass stay.
  void beginOverlay();
  void submit(Candidate candidate);
  /// Whether submissions now are the overlay's.
  bool inOverlayPhase() const { return inOverlay; }
  /// Keeps labels off a box drawn in 2D (the overlay's own texts and
  /// shapes) for the rest of the frame, window pixels.
  void reserve(float left, float bottom, float right, float top);

  /// Decorates the overlay's labels: each candidate of the overlay whose
  /// decoration is not empty is placed as "text decoration" when that fits
  /// whole inside the node or on a line next to it; otherwise it is placed
  /// as without a decoration. The scene's labels are never decorated. An
  /// empty function (the default) decorates nothing.
  void setOverlayDecoration(Decoration decoration) { decorate = std::move(decoration); }

  /// While deferred, GlScene::draw leaves the labels to its widget, which
  /// draws them at the end of the frame.
  void setDeferred(bool deferred) { this->deferred = deferred; }
  bool isDeferred() const { return deferred; }

  /// Places the candidates in the viewport.
  const std::vector<Placed>& place(const Viewport& viewport);
  /// Places and draws them with the current GL context (textures of cache).
  void draw(const Viewport& viewport);
  const std::vector<Placed>& getPlaced() const { return placed; }
  std::size_t candidateCount() const { return candidates.size(); }

  /// The font pixel size of a row whose nodes are nodePixels high.
  static int rowPixels(float nodePixels);
  /// Device pixels per widget pixel (2 on a high-density screen; the widget
  /// sets it): label sizes and the readable minimum are that many times
  /// the sizes above, so that labels keep their size on screen and are
  /// rasterised at full density. 1 by default.
  void setPixelRatio(double ratio) { pixelRatio = ratio > 0 && ratio < 64 ? ratio : 1.0; }
  double getPixelRatio() const { return pixelRatio; }
  /// The smallest readable font pixel size at this ratio.
  int minPixels() const { return int(MIN_PIXELS * pixelRatio + 0.5); }
  /// The height of a line of text at a font pixel size.
  static int lineHeight(int pixels);
  /// The text as a label can show it: control characters as blanks, cut
  /// (at a character boundary) to at most maxCharacters characters and then
  /// ended with "…", so that a huge value is never shaped whole and a cut
  /// one never reads as another name.
  static std::string clipText(const std::string& text, std::size_t maxCharacters);
  /// The longest prefix of text that, followed by "…", fits width (the whole
  /// text when it fits); empty when not even "…" fits.
  static std::string elide(const Measure& measure, const std::string& text, int pixels,
                           float width);
  /// Qt's measure of the label font (DejaVu Sans); a rough estimate without
  /// a QGuiApplication.
  static int qtWidth(const std::string& text, int pixels);
  /// The pixels an overlay label of text takes on a crowded row's line at
  /// OVERLAY_MIN_PIXELS, its word gap included, at most as wide as a label
  /// there can be (longer ones are elided). One font is made per call of
  /// sharedLineMeasure; each call of the function returned measures once.
  static std::function<double(const std::string&)> sharedLineMeasure();
  /// The measure, cached by text and size.
  int width(const std::string& text, int pixels);

  /// Colour of dimmed context labels.
  static Color dimmed() { return Color(150, 150, 150, 255); }

 private:
  struct Box {
    float left, bottom, right, top;
  };
  struct Placement;  // the steps of tryPlace
  /// nearbyWholeOnly: only inside the node or on the two lines next to it,
  /// and only whole (the decorated form of a label).
  bool tryPlace(const Candidate& c, int pixels, float roomLeft, float roomRight,
                bool nearbyWholeOnly = false);
  bool isFree(const Box& box) const;
  /// Narrows [lo, hi] to the free stretch around x of the band between
  /// bottom and top; false when x itself is taken or nothing is left.
  bool freeInterval(float bottom, float top, float x, float& lo, float& hi, float gap) const;
  void occupy(const Box& box);
  void resetGrid(const Viewport& viewport);
  void drawLeaders() const;

  Measure measure;
  Decoration decorate;
  double pixelRatio = 1.0;
  std::vector<Candidate> candidates;
  std::size_t sceneCount = 0;  // candidates[0, sceneCount) are the scene's
  bool inOverlay = false;
  bool deferred = false;
  std::vector<Box> reserved;
  std::vector<Placed> placed;
  std::unordered_map<std::string, int> widths;  // "pixels:text"

  // Occupancy: boxes placed so far, listed in the grid cells they touch.
  static constexpr int CELL = 32;
  Viewport gridViewport;
  int columns = 0, rows = 0;
  std::vector<std::vector<int>> grid;
  std::vector<Box> taken;
};

}  // namespace vornis
