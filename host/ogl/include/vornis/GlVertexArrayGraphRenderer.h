#pragma once
#include <vornis/BoundingBox.h>
#include <vornis/Color.h>
#include <vornis/Coord.h>
#include <vornis/GapIndex.h>
#include <vornis/GlGraphRenderer.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/UniformColors.h>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace vornis {

class Graph;
struct Viewport;

/// The default renderer of a composite, with the fixed-function pipeline.
/// Nodes are squares of their size at their position, turned by their
/// rotation, filled in their colour and outlined (at least 2 pixels wide)
/// in their border colour; edges are lines (through their bends) in their
/// colour, under the nodes. Labels go to the scene's GlLabelBoard (or, for
/// a camera without a scene, are placed and drawn at once).
///
/// A frame costs what is on screen, not the graph's size. The nodes are
/// kept in rows of equal y, each in x order (a tree laid out top-down has
/// one row per level), and the straight edges in bands between two such
/// rows: a frame finds the rows and the x-range in view by binary search,
/// and where several nodes (or edges) fall into one pixel column of a row,
/// draws one mark. A node far smaller than a pixel still gets a mark of
/// about 3 pixels. Layouts that are not layered fall back to longer scans
/// (many one-node rows), cameras that are not axis-aligned to drawing all.
/// Picking uses the same rows and bands: logarithmic in the graph, linear
/// in the elements near the point.
///
/// The arrays are rebuilt on the first use after invalidate(), from the
/// elements the graph enumerates; elements that are not (or no longer)
/// elements of the graph or of its root are skipped. They hold one entry
/// per node (its place in the rows, whose x and y give its centre; sizes,
/// rotations and colours only where they vary;
/// ids only where the graph's are not its enumeration order) and per edge
/// (its two nodes; colours, ids and bends likewise). A colour change of one
/// element patches them in constant time.
///
/// A frame touches the per-node arrays only where they vary: a layered,
/// flat drawing in uniform colours is drawn from the row and band indexes
/// alone. Consecutive edge marks of a band whose two ends are each within a
/// pixel of the last ones cover the area between them (a fan of edges from
/// one node, or a sheaf between two rows): such a run is drawn as that
/// area and its outline, and a run of touching tiny node marks of one
/// colour as one rectangle, the same pixels for far fewer primitives (also
/// under line smoothing: the lines of a run lie at most a pixel apart, so
/// smoothed they cover its area as the fill does, and its outline is still
/// drawn as lines).
class GlVertexArrayGraphRenderer : public GlGraphRenderer {
 public:
  GlVertexArrayGraphRenderer();
  ~GlVertexArrayGraphRenderer() override;

  void draw(const GlGraphInputData& data, const GlGraphRenderingParameters& parameters, float lod,
            const Camera* camera) override;
  bool pick(const GlGraphInputData& data, const Camera& camera, float x, float y, bool pickNodes,
            bool pickEdges, ElementType& type, unsigned int& id) override;
  BoundingBox getBoundingBox(const GlGraphInputData& data) override;
  float getMaxNodeExtent(const GlGraphInputData& data) override;
  void invalidate() override { stale = true; }
  /// Rewrites the element's colours in the arrays, in constant time.
  void colorChanged(const GlGraphInputData& data, node n, edge e) override;

  /// Builds the arrays now if they are stale.
  void update(const GlGraphInputData& data);
  /// How many times the arrays were built (for tests and benchmarks).
  unsigned int getBuildCount() const { return buildCount; }
  /// Nodes and edges in the arrays (as of the last build).
  std::size_t getNodeCount() const { return nodeCount; }
  std::size_t getEdgeCount() const { return edgeCount; }
  /// Label candidates the last frame submitted.
  int getLastLabelCount() const { return lastLabelCount; }
  /// Node and edge marks the last frame drew.
  std::size_t getLastNodeMarks() const { return frameNodes.size() + frameRowSpans; }
  std::size_t getLastEdgeMarks() const { return frameEdgeMarks + frameLooseEdges; }
  /// Primitives (quads and lines) the last frame handed to GL for its marks.
  std::size_t getLastPrimitives() const { return lastPrimitives; }
  /// Rows of the node index (levels of a layered layout).
  std::size_t getRowCount() const { return rows.size(); }
  /// Bytes held by the arrays and indexes (capacities).
  std::size_t memoryBytes() const;

  /// The mapping of an axis-aligned camera, window = world * scale + offset.
  struct Mapping {
    bool aligned = false;
    double sx = 1.0, tx = 0.0, sy = 1.0, ty = 0.0;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;  // the world box in view
  };

 private:
  struct Row {
    float y;
    unsigned int first, last;  // in rowOrder
    float reachW, reachH;      // largest half extents of its nodes
  };
  struct Band {
    float low, high;           // y of the two rows it joins
    unsigned int first, last;  // in bandOrder
    bool monotone;             // both ends in x order: ranges by binary search
  };
  // The frame's marks of one row (band): they end at end in frameNodes (frameEdges).
  struct Span {
    unsigned int group, end;
  };
  // Band places first to last drawn as the area between their edges, or
  // (in a band within one pixel row) as a stroke from left to right at y.
  struct Run {
    unsigned int band, first, last;
    float left, right, y;
  };

  void build(const GlGraphInputData& data);
  void buildNodes(const GlGraphInputData& data);
  // Parts of buildNodes, for the nodes of the given ids in slot order.
  template <typename SizeReader, typename RotationReader>
  void readExtents(const std::vector<unsigned int>& ids, const SizeReader& size,
                   const RotationReader& rotation);
  void readNodeColors(const std::vector<unsigned int>& ids, const GlGraphInputData& data);
  /// The box (from the centres' extent low to high where the nodes are
  /// alike) and the usual border and fill colours.
  void measureNodes(const Coord& low, const Coord& high);
  void buildRows();
  void buildEdges(const GlGraphInputData& data);
  /// buildEdges for many straight edges of one colour that a root graph
  /// lists: read in parts side by side.
  void buildStraightEdgesInParts(const std::vector<edge>& list, const Graph& graph);
  void buildBands();
  /// The parent edge of each node (its first in-edge) and where parents lie.
  struct Parents {
    std::vector<bool> edge;  // by edge place
    bool childrenBelow = true, childrenAbove = true;
  };
  Parents findParents();
  void weighSubtrees(const Parents& parents);
  template <typename EdgeIterator>
  void weighInOrder(const std::vector<bool>& parentEdge, EdgeIterator first, EdgeIterator last);
  void weighFromLeaves(const std::vector<bool>& parentEdge);

  unsigned int idOfSlot(unsigned int slot) const { return nodeIds.empty() ? slot : nodeIds[slot]; }
  unsigned int slotOf(unsigned int id) const;
  unsigned int placeOf(unsigned int edgeId) const;
  void lowHigh(unsigned int i, const Coord*& low, const Coord*& high) const;
  /// The two ends of the straight edge at band place k, the lower first.
  void bandEnds(const Band& band, unsigned int k, Coord& low, Coord& high) const;

  void halfSize(unsigned int slot, float& w, float& h) const;
  void reach(unsigned int slot, float& w, float& h) const;
  /// The corners of the node's box about centre, at least minHalf wide and high.
  void corners(unsigned int slot, const Coord& centre, float minHalfW, float minHalfH,
               Coord (&out)[4]) const;

  void collectNodes(const Mapping& m, const Viewport& vp);
  /// Whether every node is one tiny mark alike at this zoom (one size, one
  /// opaque colour and border, flat, none turned).
  bool marksAlike(const Mapping& m) const;
  /// A row of such marks, as spans into frameMarkSpans; returns their count.
  std::size_t gatherRow(const Row& row, const Mapping& m);
  void collectEdges(const Mapping& m);
  /// The band places of the edges crossing the box into out: with runs, one
  /// per pixel (and the runs apart); returns the marks (places and run members).
  std::size_t collectBand(const Band& band, const Mapping& m, double x0, double x1, double y0,
                          double y1, std::vector<unsigned int>& out, std::vector<Run>* runs) const;
  std::size_t collectLevelBand(const Band& band, const Mapping& m, double x0, double x1,
                               double pixelRow, double sFrom, double sTo);
  std::size_t spanLevelBand(const Band& band, const Mapping& m, double x0, double x1, double sFrom,
                            double sTo);
  /// The gap in x between the edges at band places k and k + 1; and the
  /// wider of the gaps between their lower and between their upper ends,
  /// which no part of the two edges between the same heights exceeds.
  float bandGap(unsigned int k) const {
    return std::min(bandA[k + 1], bandB[k + 1]) - std::max(bandA[k], bandB[k]);
  }
  float bandEndGap(unsigned int k) const {
    return std::max(std::fabs(bandA[k + 1] - bandA[k]), std::fabs(bandB[k + 1] - bandB[k]));
  }
  void collectAll();
  void fillFrameArrays(const Mapping& m);
  void fillEdges(const Mapping& m);
  void fillNodes(const Mapping& m);
  void fillNode(unsigned int slot, const Coord& centre, const Mapping& m, float markW, float markH);
  void gatherMark(const Coord& centre, float halfW, float halfH, const Mapping& m);
  struct MarkSpan;
  static MarkSpan markPixels(double x, double y, double halfW, double halfH);
  void mergeMarks(const Mapping& m);
  void submitLabels(const GlGraphInputData& data, const GlGraphRenderingParameters& parameters,
                    const Camera& camera, const Mapping& m, GlLabelBoard& board);

  bool pickNode(const Camera& camera, const Mapping& m, float x, float y, unsigned int& id) const;
  bool pickEdge(const Camera& camera, const Mapping& m, float x, float y, unsigned int& id) const;

  bool stale = true;
  unsigned int buildCount = 0;
  int lastLabelCount = 0;
  BoundingBox box;
  float maxNodeExtent = 0.f;

  // Nodes in drawing order ("slots"). Their centres are kept after the
  // build only where the rows do not give them (bent edges, a drawing not
  // at one z).
  unsigned int nodeCount = 0;
  std::vector<Coord> nodeCentre;
  std::vector<float> nodeHalf;  // 2 per node, empty when all are uniformHalf
  float uniformHalf[2] = {0.5f, 0.5f};
  std::vector<float> nodeRotation;  // degrees, empty when none is turned
  UniformColors nodeFill, nodeBorder;
  bool flat = true;  // every centre at z = flatZ: marks need no centre lookup
  float flatZ = 0.f;
  // Both empty while slot i holds node i (a root graph without holes).
  std::vector<unsigned int> nodeIds;
  std::vector<unsigned int> nodeIndex;  // by node id: its slot, or none
  std::vector<float> nodeWeight;        // subtree size here, for label priority
  std::vector<bool> nodeIsParent;       // has children here: labelled above
  Color usualBorder{0, 0, 0, 255};      // the most frequent border colour
  Color usualFill{0, 0, 0, 0};          // the most frequent fill colour

  // The row index: slots ordered by (y, x), their x, and the rows.
  std::vector<unsigned int> rowOrder;
  std::vector<float> rowX;
  std::vector<Row> rows;
  float maxReachW = 0.f, maxReachH = 0.f;

  // Edges: the slots of their two ends, colour, id; bends where there are.
  unsigned int edgeCount = 0;
  // 2 per edge; kept after the build only where bands do not give the ends
  // (bent edges, a drawing not at one z).
  std::vector<unsigned int> edgeEnds;
  UniformColors edgeColor;
  // Both empty while place i holds edge i.
  std::vector<unsigned int> edgeIds;
  std::vector<unsigned int> edgeIndex;  // by edge id: its place, or none
  std::vector<unsigned int> bendFirst;  // per edge + 1, empty without bends
  std::vector<Coord> bendPoints;
  // Straight edges by band, in x order of their lower end (bandA) and upper
  // end (bandB); edges with bends are "loose" and always scanned.
  std::vector<unsigned int> bandOrder;
  std::vector<float> bandA, bandB;
  std::vector<Band> bands;
  float maxBandSpan = 0.f;
  std::vector<unsigned int> looseEdges;
  // The gaps between neighbours of a row (rowX) and of a band (bandGap,
  // bandEndGap).
  GapIndex rowGaps, bandGaps, bandEndGaps;

  // Per frame (capacity kept): what is drawn and its vertex arrays. With an
  // aligned camera, frameNodes holds places in rowOrder and frameEdges in
  // bandOrder, by row (band) in frameNodeRows (frameEdgeBands); drawing all,
  // frameNodes holds slots.
  std::vector<unsigned int> frameNodes, frameEdges;
  std::vector<Span> frameNodeRows, frameEdgeBands;
  std::vector<Run> frameEdgeRuns;
  // What the frame's bands within one pixel row cover there: spans of
  // pixel columns [first, last] (apart, in order) and their world x extent.
  struct CoverSpan {
    double first, last;
    float left, right;
  };
  struct Cover {
    double pixelRow;
    std::vector<CoverSpan> spans;
  };
  std::vector<Cover> frameCover;
  std::vector<CoverSpan> coverScratch;
  // Horizontal strokes from left to right at y (the covers' spans).
  struct Stroke {
    float left, right, y;
  };
  std::vector<Stroke> frameStrokes;
  bool frameBySlot = false;
  std::size_t frameEdgeMarks = 0, frameLooseEdges = 0, lastPrimitives = 0;
  std::vector<unsigned int> columnStamp;
  unsigned int stamp = 0;
  // The pixels covered by the frame's flat tiny marks of the usual fill:
  // rows [rowLow, rowHigh] by columns [first, last] of the window.
  struct MarkSpan {
    double rowLow, rowHigh, first, last;
  };
  std::vector<MarkSpan> frameMarkSpans;
  std::size_t frameRowSpans = 0;  // those of rows gathered whole
  std::vector<Coord> markQuads;   // their rectangles, in the usual fill
  std::vector<Coord> fillQuads, borderQuads, ringQuads, areaQuads, lines;
  UniformColors fillColors, borderColors, ringColors, areaColors, lineColors;
  std::vector<GlLabelBoard::Candidate> labelScratch;
  std::unique_ptr<GlLabelBoard> ownBoard;  // for cameras without a scene
};

}  // namespace vornis
