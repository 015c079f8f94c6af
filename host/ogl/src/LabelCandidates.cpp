#include "LabelCandidates.h"

#include <vornis/GlGraphInputData.h>
#include <vornis/GlGraphRenderingParameters.h>
#include <vornis/Graph.h>
#include <vornis/StringProperty.h>
#include <algorithm>
#include <cmath>

#include "Search.h"

namespace vornis {

namespace {

constexpr std::size_t MAX_LABEL_CHARACTERS = 256;

}  // namespace

double LabelCandidates::roomBelow(const LevelIndex& index, std::size_t r, const AxisMapping& m) {
  const LevelIndex::Row& row = index.rows[r];
  const double rowBottom = (row.y - row.reachH) * m.sy + m.ty;
  if (r == 0) return rowBottom - (m.y0 * m.sy + m.ty);
  const LevelIndex::Row& under = index.rows[r - 1];
  return rowBottom - (under.y + under.reachH) * m.sy - m.ty;
}

double LabelCandidates::roomAbove(const LevelIndex& index, std::size_t r, const AxisMapping& m) {
  const LevelIndex::Row& row = index.rows[r];
  const double rowTop = (row.y + row.reachH) * m.sy + m.ty;
  if (r + 1 == index.rows.size()) return (m.y1 * m.sy + m.ty) - rowTop;
  const LevelIndex::Row& over = index.rows[r + 1];
  return (over.y - over.reachH) * m.sy + m.ty - rowTop;
}

double LabelCandidates::roomWithin(const LevelIndex& index, std::size_t r, const AxisMapping& m,
                                   int side, double left, double right) {
  const LevelIndex::Row& row = index.rows[r];
  const double lo = (left - m.tx) / m.sx, hi = (right - m.tx) / m.sx;
  const double edge =
      side > 0 ? (row.y + row.reachH) * m.sy + m.ty : (row.y - row.reachH) * m.sy + m.ty;
  for (std::size_t q = r;;) {
    if (side > 0 ? ++q == index.rows.size() : q-- == 0) break;
    const LevelIndex::Row& other = index.rows[q];
    const unsigned int k = index.firstInRow(other, float(lo - other.reachW));
    if (k < other.last && double(index.rowX[k]) <= hi + other.reachW)
      return side > 0 ? (other.y - other.reachH) * m.sy + m.ty - edge
                      : edge - ((other.y + other.reachH) * m.sy + m.ty);
  }
  return side > 0 ? (m.y1 * m.sy + m.ty) - edge : edge - (m.y0 * m.sy + m.ty);
}

void LabelCandidates::keepHeaviest(std::size_t cap) {
  if (scratch.size() <= cap) return;
  std::nth_element(scratch.begin(), scratch.begin() + cap, scratch.end(),
                   [](const GlLabelBoard::Candidate& a, const GlLabelBoard::Candidate& b) {
                     return a.weight > b.weight;
                   });
  scratch.resize(cap);
}

int LabelCandidates::submit(const LevelIndex& index, const GlGraphInputData& data,
                            const GlGraphRenderingParameters& parameters, const AxisMapping& m,
                            GlLabelBoard& board) {
  collect(index, data, parameters, m, board.inOverlayPhase(), board.minPixels());
  for (GlLabelBoard::Candidate& c : scratch) board.submit(std::move(c));
  return int(scratch.size());
}

// What every candidate of one frame shares.
struct LabelCandidates::Frame {
  const LevelIndex& index;
  const AxisMapping& m;
  const GlGraphRenderingParameters& parameters;
  const StringProperty& labels;
  const bool overlay;
  // The smallest readable size (the board's: more on a high-density screen).
  const int minPixels;
  const float minLine = float(GlLabelBoard::lineHeight(minPixels));
  // A view of a part of a bigger graph (a neighbourhood, whose labels are
  // the bigger graph's): its nodes also weigh their children there.
  const Graph* whole = nullptr;

  float wholeOutdeg(node n) const {
    return whole && whole->isElement(n) ? float(whole->outdeg(n)) : 0.f;
  }

  // The overlay's room around a node, by row, side and ROOM_BUCKET pixels
  // of x (NaN until asked): a frame asks each at most once, however many
  // candidates a row has.
  static constexpr double ROOM_BUCKET = 16.0;
  const int buckets = std::max(1, int(std::ceil((m.x1 - m.x0) * m.sx / ROOM_BUCKET)) + 1);
  mutable std::vector<float> rooms;

  double roomAround(std::size_t r, int side, double cx) const {
    if (rooms.empty()) rooms.assign(index.rows.size() * std::size_t(buckets) * 2, NAN);
    const double left = m.x0 * m.sx + m.tx;
    const int b = std::clamp(int((cx - left) / ROOM_BUCKET), 0, buckets - 1);
    float& room = rooms[(r * std::size_t(buckets) + std::size_t(b)) * 2 + (side > 0)];
    if (std::isnan(room)) {
      const double reach = GlLabelBoard::SPREAD_SIZES * GlLabelBoard::OVERLAY_MIN_PIXELS;
      const double from = left + b * ROOM_BUCKET;
      room = float(roomWithin(index, r, m, side, from - reach, from + ROOM_BUCKET + reach));
    }
    return room;
  }
};

const std::vector<GlLabelBoard::Candidate>& LabelCandidates::collect(
    const LevelIndex& index, const GlGraphInputData& data,
    const GlGraphRenderingParameters& parameters, const AxisMapping& m, bool overlay,
    int minPixels) {
  scratch.clear();
  const StringProperty* labels = data.getElementLabel();
  // A label property without any text (no value of its own, an empty
  // default) has no label to offer.
  if (!labels || (labels->getNodeDefaultValue().empty() && labels->nodeStore().storedCount() == 0))
    return scratch;
  Frame frame{index, m, parameters, *labels, overlay, minPixels};
  const Graph* graph = data.getGraph();
  const Graph* whole = labels->getGraph();
  if (graph && whole && whole != graph && whole->getRoot() != graph->getRoot()) frame.whole = whole;
  for (std::size_t r = 0; r < index.rows.size(); ++r) {
    const LevelIndex::Row& row = index.rows[r];
    if (double(row.y) + row.reachH < m.y0 || double(row.y) - row.reachH > m.y1) continue;
    collectRow(frame, r);
  }
  keepHeaviest(std::size_t(std::max(0, parameters.getMaxLabelsPerFrame())));
  return scratch;
}

// Along the row, from one candidate to the next node at least a smallest
// label further right (the overlay's: a pixel, as its labels may stack on
// further lines).
void LabelCandidates::collectRow(const Frame& frame, std::size_t r) {
  const LevelIndex& index = frame.index;
  const AxisMapping& m = frame.m;
  const LevelIndex::Row& row = index.rows[r];
  const std::vector<float>& rowX = index.rowX;
  const double below = roomBelow(index, r, m), above = roomAbove(index, r, m);
  const double step = frame.overlay ? 1.0 : double(frame.minPixels);
  const double left = m.x0 - row.reachW, right = m.x1 + row.reachW;
  unsigned int k = index.firstInRow(row, float(left));
  while (k < row.last && double(rowX[k]) <= right) {
    consider(frame, r, k, below, above);
    const float boundary = float((rowX[k] * m.sx + m.tx + step - m.tx) / m.sx);
    k = gallop(k + 1, row.last, [&](unsigned int i) { return rowX[i] >= boundary; });
  }
}

// The node at row place k, if a label can be read on it: a line of the
// smallest size inside the node or between its neighbours (the overlay's
// labels may also go on lines further down, where a node without room of
// its own still gets one), and text.
void LabelCandidates::consider(const Frame& frame, std::size_t r, unsigned int k, double below,
                               double above) {
  const LevelIndex& index = frame.index;
  const LevelIndex::Row& row = index.rows[r];
  const NodeArrays& nodes = index.nodes;
  const AxisMapping& m = frame.m;
  const std::vector<float>& rowX = index.rowX;
  const unsigned int slot = index.rowOrder[k];
  float w, h;
  nodes.reach(slot, w, h);
  const double roomL = k > row.first ? (rowX[k] - rowX[k - 1]) * m.sx / 2.0 : 1e9;
  const double roomR = k + 1 < row.last ? (rowX[k + 1] - rowX[k]) * m.sx / 2.0 : 1e9;
  const double nodeH = 2.0 * h * m.sy, nodeW = 2.0 * w * m.sx;
  const bool inside = nodeH >= frame.minLine && nodeW >= frame.minPixels;
  const bool beside = roomL + roomR >= frame.minLine || frame.overlay;
  if (!(inside || beside) || nodeH < frame.parameters.getMinLabelPixelHeight()) return;
  const unsigned int id = nodes.ids.idOf(slot);
  const std::string& text = frame.labels.getNodeValue(node(id));
  if (text.empty()) return;
  const double cx = rowX[k] * m.sx + m.tx;
  // The overlay's labels hang from leaders on lines as far as nothing is
  // drawn around their node: the room there, not only the row's.
  if (frame.overlay) {
    below = std::max(below, frame.roomAround(r, -1, cx));
    above = std::max(above, frame.roomAround(r, +1, cx));
  }
  GlLabelBoard::Candidate c;
  const double span = std::max({nodeW, roomL + roomR, below});
  const std::size_t characters =
      std::clamp<std::size_t>(std::size_t(std::min(span, 4096.0) / 3.0), 4, MAX_LABEL_CHARACTERS);
  c.text = GlLabelBoard::clipText(text, characters);
  c.left = float(cx - w * m.sx);
  c.right = float(cx + w * m.sx);
  c.bottom = float(row.y * m.sy + m.ty - h * m.sy);
  c.top = float(row.y * m.sy + m.ty + h * m.sy);
  c.row = int(std::lround(row.y * m.sy + m.ty));
  c.id = id;
  c.weight = nodes.weight[slot] + frame.wholeOutdeg(node(id));
  c.roomBelow = float(below);
  c.roomAbove = float(above);
  c.above = nodes.isParent[slot];
  // One label property, one text per node: the same node in two graphs
  // (the scene's and an overlay's) is labelled once.
  c.owner = &frame.labels;
  c.color = frame.parameters.getLabelColor();
  scratch.push_back(std::move(c));
}

}  // namespace vornis
