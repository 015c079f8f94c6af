#pragma once
#include <vornis/Color.h>
#include <vornis/GlLegend.h>

namespace vornis {

class ColorProperty;
class Graph;

/// Carries the colours of tips up to the clades whose tips agree: metadata
/// joined by tip label (the usual way a phylogeny's sample table comes)
/// gives the tips a value and the inner nodes none, so after a categorical
/// colouring every inner node without a value of its own (coloured
/// `none`) whose tips all have one same colour takes that colour. A tip
/// without a value breaks the agreement.
class CladeColoring {
 public:
  /// tree is the user's tree (a root graph), colours the "viewColor" of
  /// the graph shown for it, with the same node ids. Returns the number of
  /// inner nodes coloured. O(n), 8 bytes per node while it runs.
  static unsigned spread(const Graph* tree, ColorProperty* colours, const Color& none);

  /// After spread: each legend entry ("Mammalia (21)") gets the number of
  /// the tree's nodes its colour paints now, clades included, so that the
  /// legend counts what the picture shows; an entry that paints nothing
  /// any more goes. The entries' texts end with their count in
  /// parentheses, as NodeColoring writes them. O(n).
  static void recount(GlLegend::Content& legend, const Graph* tree, const ColorProperty* colours);
};

}  // namespace vornis
