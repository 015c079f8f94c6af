#include <vornis/GlLabelBoard.h>

#include <GL/gl.h>

#include <vornis/internal/GlTextureCache.h>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_set>

namespace vornis {

namespace {

const char* const ELLIPSIS = "\xE2\x80\xA6";     // "…"
constexpr float GAP = 2.f;                       // pixels between neighbouring labels
constexpr float INSIDE_SHARE = 0.9f;             // of the node box a label inside may use
constexpr std::size_t MIN_SHOWN_CHARACTERS = 3;  // fewer before "…" reads as nothing
// A leader: its shortest length, the pixels kept free on each side of it,
// and how far in from a label's ends it may meet the label.
constexpr float LEADER_LENGTH = 3.f;
constexpr float LEADER_CLEARANCE = 1.5f;
constexpr float LEADER_INSET = 2.f;
const Color LEADER_COLOUR(140, 140, 140, 255);
const Color BACKGROUND_COLOUR(255, 255, 255, 245);
constexpr float BACKGROUND_PADDING = 2.f;  // pixels around the text

// Byte offsets of the UTF-8 characters of text, and its size at the end.
std::vector<std::size_t> characterStarts(const std::string& text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

bool overlaps(float l1, float b1, float r1, float t1, float l2, float b2, float r2, float t2) {
  // Strict comparisons: boxes that share just an edge do not overlap.
  return l1 < r2 && l2 < r1 && b1 < t2 && b2 < t1;
}

std::uint64_t nodeKey(const void* owner, unsigned int id) {
  return (std::uint64_t(reinterpret_cast<std::uintptr_t>(owner)) << 32) ^ id;
}

}  // namespace

GlLabelBoard::GlLabelBoard() : GlLabelBoard(&GlLabelBoard::qtWidth) {}

GlLabelBoard::GlLabelBoard(Measure measure) : measure(std::move(measure)) {}

int GlLabelBoard::qtWidth(const std::string& text, int pixels) {
  // Qt fonts need a running QGuiApplication. Without one the width is estimated at 0.6 of the font
  // size per character: five characters at 10 pixels give 30.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return int(std::ceil(0.6 * pixels * double(characterStarts(text).size() - 1)));
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(std::max(1, pixels));
  return int(std::ceil(QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text))));
}

std::function<double(const std::string&)> GlLabelBoard::sharedLineMeasure() {
  constexpr int pixels = OVERLAY_MIN_PIXELS;
  const double widest = 2.0 * SPREAD_SIZES * pixels;
  auto finish = [widest](double text) { return std::min(text + 2.0, widest) + WORD_GAP; };
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    return [finish](const std::string& text) { return finish(qtWidth(text, pixels)); };
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  auto metrics = std::make_shared<QFontMetricsF>(font);
  // Printable ASCII by the advances of its characters (a crowded node's
  // names are measured by the thousand); other text by Qt's layout.
  auto advances = std::make_shared<std::array<double, 128>>();
  for (int c = 32; c < 127; ++c) (*advances)[std::size_t(c)] = metrics->horizontalAdvance(QChar(c));
  return [finish, metrics, advances](const std::string& text) {
    double sum = 0;
    for (const char c : text) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code >= 127)
        return finish(std::ceil(metrics->horizontalAdvance(QString::fromStdString(text))));
      sum += (*advances)[code];
    }
    return finish(std::ceil(sum));
  };
}

int GlLabelBoard::rowPixels(float nodePixels) {
  // NaN and infinity must not reach the conversion to int. Finite heights give half the node's
  // height, kept between the two limits.
  if (!std::isfinite(nodePixels)) return MAX_PIXELS;
  return std::clamp(int(nodePixels * 0.5f), MIN_PIXELS, MAX_PIXELS);
}

int GlLabelBoard::lineHeight(int pixels) {
  // Rounded up, so that a line is never too low for its font: 11 pixels give 14.
  return int(std::ceil(pixels * 1.2));
}

std::string GlLabelBoard::clipText(const std::string& text, std::size_t maxCharacters) {
  std::string out;
  std::size_t characters = 0, i = 0;
  for (; i < text.size() && characters < maxCharacters; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c & 0xC0) != 0x80) ++characters;
    out.push_back(c < 0x20 || c == 0x7F ? ' ' : char(c));
  }
  // Finish the last character's continuation bytes.
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
    out.push_back(text[i++]);
  if (i == text.size()) return out;
  // Cut: the mark says so.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + ELLIPSIS;
}

std::string GlLabelBoard::elide(const Measure& measure, const std::string& text, int pixels,
                                float width) {
  if (text.empty() || !(width > 0.f)) return std::string();
  if (measure(text, pixels) <= width) return text;
  std::vector<std::size_t> starts = characterStarts(text);
  // The longest prefix of k characters whose elided form fits: binary search.
  std::size_t low = 0, high = starts.size() - 1;  // fits(low) or low == 0
  auto fits = [&](std::size_t k) {
    return measure(text.substr(0, starts[k]) + ELLIPSIS, pixels) <= width;
  };
  if (!fits(0)) return std::string();
  while (low + 1 < high) {
    std::size_t mid = (low + high) / 2;
    if (fits(mid))
      low = mid;
    else
      high = mid;
  }
  std::string prefix = text.substr(0, starts[low]);
  while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
  return prefix + ELLIPSIS;
}

int GlLabelBoard::width(const std::string& text, int pixels) {
  // The font size is part of the key, since the same text has another width at each size. The
  // cache is simply emptied when it grows past its limit; the widths are then measured again on
  // demand.
  std::string key = std::to_string(pixels) + ':' + text;
  auto found = widths.find(key);
  if (found != widths.end()) return found->second;
  if (widths.size() > 8192) widths.clear();
  int w = measure(text, pixels);
  widths.emplace(std::move(key), w);
  return w;
}

void GlLabelBoard::beginScene() {
  candidates.clear();
  sceneCount = 0;
  reserved.clear();
  inOverlay = false;
}

void GlLabelBoard::beginOverlay() {
  // Keeps the scene's labels and drops the previous overlay's, so the overlay can be submitted
  // anew without the scene. Reservations are dropped as well and must be made again.
  candidates.resize(sceneCount);
  reserved.clear();
  inOverlay = true;
}

void GlLabelBoard::submit(Candidate candidate) {
  if (candidate.text.empty()) return;
  // The board's phase decides, whatever the caller has set. Scene labels thus form the front part
  // of candidates, up to sceneCount, and place() relies on that split.
  candidate.overlay = inOverlay;
  candidates.push_back(std::move(candidate));
  if (!inOverlay) sceneCount = candidates.size();
}

void GlLabelBoard::reserve(float left, float bottom, float right, float top) {
  // Drops empty and inverted areas, and those with a NaN edge.
  if (!(right > left) || !(top > bottom)) return;
  reserved.push_back({left, bottom, right, top});
}

void GlLabelBoard::resetGrid(const Viewport& viewport) {
  gridViewport = viewport;
  // Rounded up, so a partly covered last column counts too. At least one cell exists even for an
  // empty viewport, which keeps the clamps to columns - 1 and rows - 1 valid.
  columns = std::max(1, (viewport.width + CELL - 1) / CELL);
  rows = std::max(1, (viewport.height + CELL - 1) / CELL);
  grid.assign(std::size_t(columns) * std::size_t(rows), {});
  taken.clear();
}

bool GlLabelBoard::isFree(const Box& b) const {
  // Boxes outside the viewport are clamped to the border cells. occupy() clamps in the same way,
  // so two boxes that overlap always share a cell, even off screen.
  int c0 = std::clamp(int(std::floor((b.left - gridViewport.x) / CELL)), 0, columns - 1);
  int c1 = std::clamp(int(std::floor((b.right - gridViewport.x) / CELL)), 0, columns - 1);
  int r0 = std::clamp(int(std::floor((b.bottom - gridViewport.y) / CELL)), 0, rows - 1);
  int r1 = std::clamp(int(std::floor((b.top - gridViewport.y) / CELL)), 0, rows - 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (int i : grid[std::size_t(r) * columns + c]) {
        const Box& o = taken[i];
        if (overlaps(b.left, b.bottom, b.right, b.top, o.left, o.bottom, o.right, o.top))
          return false;
      }
  return true;
}

bool GlLabelBoard::freeInterval(float bottom, float top, float x, float& lo, float& hi,
                                float gap) const {
  if (!(hi > lo)) return false;
  int c0 = std::clamp(int(std::floor((lo - gridViewport.x) / CELL)), 0, columns - 1);
  int c1 = std::clamp(int(std::floor((hi - gridViewport.x) / CELL)), 0, columns - 1);
  int r0 = std::clamp(int(std::floor((bottom - gridViewport.y) / CELL)), 0, rows - 1);
  int r1 = std::clamp(int(std::floor((top - gridViewport.y) / CELL)), 0, rows - 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c)
      for (int i : grid[std::size_t(r) * columns + c]) {
        const Box& o = taken[i];
        if (!(o.bottom < top && bottom < o.top)) continue;
        if (o.right <= x)
          lo = std::max(lo, o.right + gap);
        else if (o.left >= x)
          hi = std::min(hi, o.left - gap);
        else
          return false;
      }
  return hi > lo;
}

void GlLabelBoard::occupy(const Box& b) {
  int c0 = std::clamp(int(std::floor((b.left - gridViewport.x) / CELL)), 0, columns - 1);
  int c1 = std::clamp(int(std::floor((b.right - gridViewport.x) / CELL)), 0, columns - 1);
  int r0 = std::clamp(int(std::floor((b.bottom - gridViewport.y) / CELL)), 0, rows - 1);
  int r1 = std::clamp(int(std::floor((b.top - gridViewport.y) / CELL)), 0, rows - 1);
  // Cells hold indices into taken, not pointers, as the vector may move when it grows. A box is
  // listed in each cell it touches.
  int index = int(taken.size());
  taken.push_back(b);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) grid[std::size_t(r) * columns + c].push_back(index);
}

// One candidate's placement at one size, tried in turn: inside the node,
// beside it on a line above or under it, turned and running down from it
// (the scene's), and at last a short remainder next to it.
//
// Within the node's own share of its row (up to half way to its
// neighbours) a label names its node by where it is. The overlay's labels
// may also reach over their neighbours, or sit on lines further away on
// either side, as far as the free room above and under the row goes: they
// then hang from a leader, a vertical line from the node to the label's
// edge, which keeps every other label off it.
struct GlLabelBoard::Placement {
  /// A line beside the node: its bottom, how far the label may spread each
  /// side, its distance in lines from the node (0: next to it) and its side
  /// (+1 above the node, -1 under it).
  struct Line {
    float bottom, spread;
    int distance, side;
  };

  GlLabelBoard& board;
  const Candidate& c;
  const int pixels;
  const float roomLeft, roomRight;
  const float line, cx, cy;
  std::string shown;  // an elided text next to the node, kept as a last resort
  float shownBottom = 0.f;

  Placement(GlLabelBoard& board, const Candidate& c, int pixels, float roomLeft, float roomRight)
      : board(board),
        c(c),
        pixels(pixels),
        roomLeft(roomLeft),
        roomRight(roomRight),
        line(float(lineHeight(pixels))),
        cx((c.left + c.right) / 2.f),
        cy((c.bottom + c.top) / 2.f) {}

  bool accept(const std::string& text, const Box& box, bool vertical) {
    board.occupy(box);
    board.placed.push_back({text, pixels, vertical, box.left, box.bottom, box.right, box.top,
                            c.color, c.overlay, c.id});
    return true;
  }
  float textWidth(const std::string& text) { return float(board.width(text, pixels) + 2); }
  Measure elisionMeasure() {
    return [this](const std::string& t, int p) { return board.width(t, p) + 2; };
  }

  /// Inside the node, where it fits whole.
  bool inside() {
    const float nodeW = c.right - c.left, nodeH = c.top - c.bottom;
    if (!(line <= nodeH * INSIDE_SHARE && nodeW * INSIDE_SHARE >= float(pixels))) return false;
    const float w = textWidth(c.text);
    const Box box{cx - w / 2.f, cy - line / 2.f, cx + w / 2.f, cy + line / 2.f};
    return w <= nodeW * INSIDE_SHARE && board.isFree(box) && accept(c.text, box, false);
  }

  /// The lines tried beside the node, nearest first: next to it (a parent's
  /// above it, clear of its children's labels, others under it), then the
  /// other side; for the overlay, a leader's length away on both sides, then
  /// further away, as many lines as the free room above and under the row
  /// holds, so that neighbours alternate between lines and each gets more width.
  std::vector<Line> besideLines() const {
    constexpr int MAX_LINES = 16;
    std::vector<Line> lines;
    const float step = line + 1.f;
    const float under = c.bottom - 1.f - line, over = c.top + 1.f;
    const int first = c.above ? 1 : -1;
    auto at = [&](int side, float offset) { return (side > 0 ? over : under) + side * offset; };
    if (roomLeft + roomRight - GAP >= float(pixels))
      for (int side : {first, -first}) lines.push_back({at(side, 0.f), 0.f, 0, side});
    if (!c.overlay) return lines;
    const float spread = SPREAD_SIZES * pixels;
    auto room = [&](int side) { return side > 0 ? c.roomAbove : c.roomBelow; };
    for (int side : {first, -first})
      if (room(side) >= LEADER_LENGTH + line)
        lines.push_back({at(side, LEADER_LENGTH), spread, 0, side});
    auto count = [&](int side) {
      return std::clamp(int((room(side) - LEADER_LENGTH) / step) - 1, 0, MAX_LINES);
    };
    for (int k = 1; k <= std::max(count(1), count(-1)); ++k)
      for (int side : {first, -first})
        if (k <= count(side))
          lines.push_back({at(side, LEADER_LENGTH + float(k) * step), spread, k, side});
    return lines;
  }

  /// On line l, as wide as the free room around the node's centre (at
  /// least its spread each side), up to the neighbouring nodes of its row,
  /// over the node's centre; only the whole text when wholeOnly.
  bool beside(const Line& l, bool wholeOnly, bool endingAtNode = false) {
    const Viewport& window = board.gridViewport;
    if (l.bottom < float(window.y) || l.bottom + line > float(window.y + window.height))
      return false;
    float lo = cx - std::max(l.spread, 2.f * roomLeft - GAP);
    float hi = cx + std::max(l.spread, 2.f * roomRight - GAP);
    lo = std::max(lo, float(window.x));
    hi = std::min(hi, float(window.x + window.width));
    // Labels sharing a line with neighbours keep a word's space apart.
    const float gap = c.overlay && l.spread > 0.f ? WORD_GAP : GAP;
    if (!board.freeInterval(l.bottom, l.bottom + line, cx, lo, hi, gap) || hi - lo < float(pixels))
      return false;
    const std::string text = elide(elisionMeasure(), c.text, pixels, hi - lo);
    const std::size_t characters = characterStarts(text).size() - 1;
    if (text != c.text && (wholeOnly || characters <= MIN_SHOWN_CHARACTERS)) {
      if (characters > 1 && shown.empty() && l.spread == 0.f) shown = text, shownBottom = l.bottom;
      return false;
    }
    const float w = textWidth(text);
    // The box holds the node's centre, a little in from its ends, where a
    // leader meets it.
    const float from = std::max(lo, cx - w + LEADER_INSET),
                to = std::min(hi - w, cx - LEADER_INSET);
    if (from > to) return false;
    // Away from the node a label ends just past it: the nodes to its right,
    // placed after it, keep their leaders free through its line.
    const float left = l.spread > 0.f ? from : std::clamp(cx - w / 2.f, from, to);
    if (endingAtNode && left + w > cx + LEADER_INSET + 0.5f) return false;
    const Box box{left, l.bottom, left + w, l.bottom + line};
    const bool ownShare = box.left >= cx - roomLeft && box.right <= cx + roomRight;
    if (l.spread == 0.f) return ownShare && accept(text, box, false);
    if (!c.overlay) return false;
    return hanging(text, box, l.side);
  }

  /// The label at box, away from the node on side, with its leader: the
  /// vertical from the node's edge to the box's, free of every label and
  /// then kept free of the labels placed after it.
  bool hanging(const std::string& text, const Box& box, int side) {
    const Box strip = side > 0
                          ? Box{cx - LEADER_CLEARANCE, c.top, cx + LEADER_CLEARANCE, box.bottom}
                          : Box{cx - LEADER_CLEARANCE, box.top, cx + LEADER_CLEARANCE, c.bottom};
    if (!(strip.top > strip.bottom) || !board.isFree(strip)) return false;
    board.occupy(strip);
    accept(text, box, false);
    Placed& p = board.placed.back();
    p.leader = true;
    p.leaderX = cx;
    p.leaderFrom = side > 0 ? c.top : c.bottom;
    p.leaderTo = side > 0 ? box.bottom : box.top;
    return true;
  }

  /// Whole on one of the two lines next to the node, within the node's own
  /// share of its row, so that the neighbours keep theirs.
  bool besideNearbyWhole() {
    const float room = roomLeft + roomRight - GAP;
    if (!(textWidth(c.text) <= room && room >= float(pixels))) return false;
    for (const Line& l : besideLines())
      if (l.spread == 0.f && beside(l, true)) return true;
    return false;
  }

  /// The whole text on any line beside is better than an elided one next to
  /// the node.
  /// Away from the node, a line where the label can end at the node comes
  /// first: it leaves the leaders of the nodes to its right free.
  bool besideAnyLine() {
    const std::vector<Line> lines = besideLines();
    for (bool wholeOnly : {true, false})
      for (bool endingAtNode : {true, false})
        for (const Line& l : lines)
          if ((l.spread > 0.f || !endingAtNode) && beside(l, wholeOnly, endingAtNode && c.overlay))
            return true;
    return false;
  }

  /// The scene's crowded siblings: the label turned, running down from the
  /// node (an overlay's would read less easily than its neighbours').
  bool turned() {
    const float length = c.roomBelow - GAP;
    if (c.overlay || !(roomLeft + roomRight - GAP >= line && length >= 3.f * pixels)) return false;
    const std::string text = elide(elisionMeasure(), c.text, pixels, length);
    if (text.empty()) return false;
    const float w = textWidth(text);
    const Box box{cx - line / 2.f, c.bottom - 1.f - w, cx + line / 2.f, c.bottom - 1.f};
    return board.isFree(box) && accept(text, box, true);
  }

  /// A short remainder next to the node, within its share, is still better
  /// than nothing; a lone "…" is not.
  bool remainder() {
    if (shown.empty()) return false;
    const float w = textWidth(shown);
    if (w > roomLeft + roomRight) return false;
    const float left = std::clamp(cx - w / 2.f, cx - roomLeft, cx + roomRight - w);
    const Box box{left, shownBottom, left + w, shownBottom + line};
    return board.isFree(box) && accept(shown, box, false);
  }
};

bool GlLabelBoard::tryPlace(const Candidate& c, int pixels, float roomLeft, float roomRight,
                            bool nearbyWholeOnly) {
  Placement placement(*this, c, pixels, roomLeft, roomRight);
  if (nearbyWholeOnly) return placement.inside() || placement.besideNearbyWhole();
  return placement.inside() || placement.besideAnyLine() || placement.turned() ||
         placement.remainder();
}

namespace {

// The candidates placed, in candidates' order: a node labelled by the
// overlay is not labelled again by the scene.
std::vector<int> withoutSceneDuplicates(const std::vector<GlLabelBoard::Candidate>& candidates,
                                        std::size_t sceneCount) {
  std::unordered_set<std::uint64_t> overlayNodes;
  for (std::size_t i = sceneCount; i < candidates.size(); ++i)
    overlayNodes.insert(nodeKey(candidates[i].owner, candidates[i].id));
  std::vector<int> order;
  order.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const GlLabelBoard::Candidate& c = candidates[i];
    if (!c.overlay && overlayNodes.count(nodeKey(c.owner, c.id))) continue;
    order.push_back(int(i));
  }
  return order;
}

// The room of each label: half the way to its neighbours in the row, among
// the labels of its own kind (the overlay's, or the scene's), and inside
// the window.
void roomsInRows(const std::vector<GlLabelBoard::Candidate>& candidates,
                 const std::vector<int>& order, const Viewport& viewport,
                 std::vector<float>& roomLeft, std::vector<float>& roomRight) {
  roomLeft.assign(candidates.size(), 0.f);
  roomRight.assign(candidates.size(), 0.f);
  std::vector<int> byRow = order;
  std::sort(byRow.begin(), byRow.end(), [&](int a, int b) {
    const GlLabelBoard::Candidate &x = candidates[a], &y = candidates[b];
    if (x.overlay != y.overlay) return x.overlay;
    if (x.row != y.row) return x.row < y.row;
    return x.left + x.right < y.left + y.right;
  });
  const float far = float(viewport.width);
  auto centre = [&](std::size_t j) {
    return (candidates[byRow[j]].left + candidates[byRow[j]].right) / 2.f;
  };
  for (std::size_t k = 0; k < byRow.size(); ++k) {
    const GlLabelBoard::Candidate& c = candidates[byRow[k]];
    const float cx = centre(k);
    auto sameRow = [&](std::size_t j) {
      return candidates[byRow[j]].overlay == c.overlay && candidates[byRow[j]].row == c.row;
    };
    float left = k > 0 && sameRow(k - 1) ? (cx - centre(k - 1)) / 2.f : far;
    float right = k + 1 < byRow.size() && sameRow(k + 1) ? (centre(k + 1) - cx) / 2.f : far;
    roomLeft[byRow[k]] = std::min(left, cx - float(viewport.x));
    roomRight[byRow[k]] = std::min(right, float(viewport.x + viewport.width) - cx);
  }
}

}  // namespace

const std::vector<GlLabelBoard::Placed>& GlLabelBoard::place(const Viewport& viewport) {
  placed.clear();
  resetGrid(viewport);
  for (const Box& b : reserved) occupy(b);
  if (candidates.empty()) return placed;
  std::vector<int> order = withoutSceneDuplicates(candidates, sceneCount);
  // One size per row: from the highest node of the row.
  std::unordered_map<int, float> rowHeight;
  for (int i : order) {
    float& h = rowHeight[candidates[i].row];
    h = std::max(h, candidates[i].top - candidates[i].bottom);
  }
  std::vector<float> roomLeft, roomRight;
  roomsInRows(candidates, order, viewport, roomLeft, roomRight);
  // Overlay first, then the heavier nodes; the overlay's rows from left to
  // right (a parent's first), so that labels hanging from leaders stack
  // as stairs: each on the nearest line its left neighbours leave free.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const Candidate &x = candidates[a], &y = candidates[b];
    if (x.overlay != y.overlay) return x.overlay;
    if (x.overlay) {
      if (x.above != y.above) return x.above;
      return x.left + x.right < y.left + y.right;
    }
    return x.weight > y.weight;
  });
  const bool dim = sceneCount < candidates.size();
  for (int i : order) {
    if (int(placed.size()) >= MAX_LABELS) break;
    const Candidate& c = candidates[i];
    // Sized in widget pixels, drawn in device pixels (pixelRatio of them a
    // widget pixel on a high-density screen).
    const int widgetPixels = std::max(rowPixels(float(rowHeight[c.row] / pixelRatio)),
                                      c.overlay ? OVERLAY_MIN_PIXELS : MIN_PIXELS);
    const int pixels = pixelRatio == 1.0 ? widgetPixels : int(widgetPixels * pixelRatio + 0.5);
    if (c.overlay && decorate) {
      const std::string extra = decorate(c);
      if (!extra.empty()) {
        Candidate decorated = c;
        decorated.text = c.text + " " + clipText(extra, 64);
        if (tryPlace(decorated, pixels, roomLeft[i], roomRight[i], true)) continue;
      }
    }
    if (tryPlace(c, pixels, roomLeft[i], roomRight[i]) && dim && !c.overlay)
      placed.back().color = dimmed();
  }
  return placed;
}

// The leaders, and under each label that hangs from one a light
// background, so that it reads over the drawing (the edges of its row,
// the dimmed tree) behind it. Whole pixels, as the texts are.
void GlLabelBoard::drawLeaders() const {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LINE_SMOOTH);
  glLineWidth(1.f);
  glColor4ub(LEADER_COLOUR.r, LEADER_COLOUR.g, LEADER_COLOUR.b, LEADER_COLOUR.a);
  glBegin(GL_LINES);
  for (const Placed& p : placed) {
    if (!p.leader) continue;
    const float x = std::floor(p.leaderX) + 0.5f;
    glVertex2f(x, std::round(p.leaderFrom));
    glVertex2f(x, std::round(p.leaderTo));
  }
  glEnd();
  glColor4ub(BACKGROUND_COLOUR.r, BACKGROUND_COLOUR.g, BACKGROUND_COLOUR.b, BACKGROUND_COLOUR.a);
  glBegin(GL_QUADS);
  for (const Placed& p : placed) {
    if (!p.leader) continue;
    const float l = std::round(p.left) - BACKGROUND_PADDING, b = std::round(p.bottom);
    const float r = std::round(p.right) + BACKGROUND_PADDING, t = std::round(p.top);
    glVertex2f(l, b);
    glVertex2f(r, b);
    glVertex2f(r, t);
    glVertex2f(l, t);
  }
  glEnd();
}

void GlLabelBoard::draw(const Viewport& viewport) {
  place(viewport);
  if (placed.empty()) return;
  GlTextureCache* cache = GlTextureCache::forCurrentContext();
  if (!cache) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(viewport.x, viewport.x + viewport.width, viewport.y, viewport.y + viewport.height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drawLeaders();
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  for (const Placed& p : placed) {
    const GlTextureCache::Texture* t =
        cache->getLabelTexture(p.text, p.pixels, lineHeight(p.pixels));
    if (!t) continue;
    glBindTexture(GL_TEXTURE_2D, t->id);
    glColor4ub(p.color.r, p.color.g, p.color.b, p.color.a);
    // Whole pixels: the texture maps one texel to one pixel.
    float l = std::round(p.left), b = std::round(p.bottom);
    float w = float(t->width), h = float(t->height);
    glBegin(GL_QUADS);
    if (!p.vertical) {
      glTexCoord2f(0.f, 0.f);
      glVertex2f(l, b);
      glTexCoord2f(1.f, 0.f);
      glVertex2f(l + w, b);
      glTexCoord2f(1.f, 1.f);
      glVertex2f(l + w, b + h);
      glTexCoord2f(0.f, 1.f);
      glVertex2f(l, b + h);
    } else {
      // Read from top to bottom: the text's start at the box's top.
      float top = std::round(p.top);
      // Turned clockwise: the glyphs' tops face right.
      glTexCoord2f(0.f, 0.f);
      glVertex2f(l, top);
      glTexCoord2f(0.f, 1.f);
      glVertex2f(l + h, top);
      glTexCoord2f(1.f, 1.f);
      glVertex2f(l + h, top - w);
      glTexCoord2f(1.f, 0.f);
      glVertex2f(l, top - w);
    }
    glEnd();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();
}

}  // namespace vornis
