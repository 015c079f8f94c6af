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
  collect(index, data, parameters, m, board.inOverlayPhase());
  for (GlLabelBoard::Candidate& c : scratch) board.submit(std::move(c));
  return int(scratch.size());
}

const std::vector<GlLabelBoard::Candidate>& LabelCandidates::collect(
    const LevelIndex& index, const GlGraphInputData& data,
    const GlGraphRenderingParameters& parameters, const AxisMapping& m, bool overlay) {
  scratch.clear();
  const StringProperty* labels = data.getElementLabel();
  // A label property without any text (no value of its own, an empty
  // default) has no label to offer.
  if (!labels || (labels->getNodeDefaultValue().empty() && labels->nodeStore().storedCount() == 0))
    return scratch;
  const NodeArrays& nodes = index.nodes;
  const std::vector<float>& rowX = index.rowX;
  // One label property, one text per node: the same node in two graphs
  // (the scene's and an overlay's) is labelled once.
  const void* owner = labels;
  const int minHeight = parameters.getMinLabelPixelHeight();
  const float minLine = float(GlLabelBoard::lineHeight(GlLabelBoard::MIN_PIXELS));
  // A view of a part of a bigger graph (a neighbourhood, whose labels are
  // the bigger graph's): its nodes also weigh their children there.
  const Graph* graph = data.getGraph();
  const Graph* whole = labels->getGraph();
  const bool partOfWhole = graph && whole && whole != graph && whole->getRoot() != graph->getRoot();
  auto wholeOutdeg = [&](node n) {
    return partOfWhole && whole->isElement(n) ? float(whole->outdeg(n)) : 0.f;
  };
  const double step = overlay ? 1.0 : double(GlLabelBoard::MIN_PIXELS);
  for (std::size_t r = 0; r < index.rows.size(); ++r) {
    const LevelIndex::Row& row = index.rows[r];
    if (double(row.y) + row.reachH < m.y0 || double(row.y) - row.reachH > m.y1) continue;
    const double below = roomBelow(index, r, m), above = roomAbove(index, r, m);
    const double left = m.x0 - row.reachW, right = m.x1 + row.reachW;
    unsigned int k = index.firstInRow(row, float(left));
    while (k < row.last && double(rowX[k]) <= right) {
      const unsigned int slot = index.rowOrder[k];
      float w, h;
      nodes.reach(slot, w, h);
      const double cx = rowX[k] * m.sx + m.tx;
      const double roomL = k > row.first ? (rowX[k] - rowX[k - 1]) * m.sx / 2.0 : 1e9;
      const double roomR = k + 1 < row.last ? (rowX[k + 1] - rowX[k]) * m.sx / 2.0 : 1e9;
      const double nodeH = 2.0 * h * m.sy, nodeW = 2.0 * w * m.sx;
      // A label needs a line of the smallest size inside the node or between its neighbours.
      const bool inside = nodeH >= minLine && nodeW >= GlLabelBoard::MIN_PIXELS;
      // The overlay's labels may also go on lines further down, where a
      // node without room of its own still gets one.
      const bool beside = roomL + roomR >= minLine || overlay;
      if ((inside || beside) && nodeH >= minHeight) {
        const unsigned int id = nodes.ids.idOf(slot);
        const std::string& text = labels->getNodeValue(node(id));
        if (!text.empty()) {
          GlLabelBoard::Candidate c;
          const double span = std::max({nodeW, roomL + roomR, below});
          const std::size_t characters = std::clamp<std::size_t>(
              std::size_t(std::min(span, 4096.0) / 3.0), 4, MAX_LABEL_CHARACTERS);
          c.text = GlLabelBoard::clipText(text, characters);
          c.left = float(cx - w * m.sx);
          c.right = float(cx + w * m.sx);
          c.bottom = float(row.y * m.sy + m.ty - h * m.sy);
          c.top = float(row.y * m.sy + m.ty + h * m.sy);
          c.row = int(std::lround(row.y * m.sy + m.ty));
          c.id = id;
          c.weight = nodes.weight[slot] + wholeOutdeg(node(c.id));
          c.roomBelow = float(below);
          c.roomAbove = float(above);
          c.above = nodes.isParent[slot];
          c.owner = owner;
          c.color = parameters.getLabelColor();
          scratch.push_back(std::move(c));
        }
      }
      // The next candidate at least a smallest label further right (the
      // overlay's: a pixel, as its labels may stack on further lines).
      const float boundary = float((cx + step - m.tx) / m.sx);
      k = gallop(k + 1, row.last, [&](unsigned int i) { return rowX[i] >= boundary; });
    }
  }
  keepHeaviest(std::size_t(std::max(0, parameters.getMaxLabelsPerFrame())));
  return scratch;
}

}  // namespace vornis
