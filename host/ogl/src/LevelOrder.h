#pragma once
// The orders of the level index, from its node and edge arrays alone (no
// graph): rows of nodes and bands of straight edges.
namespace vornis {

struct LevelIndex;

/// More distinct y values (pairs of them) than this: not a layered drawing,
/// sorted as a whole instead.
constexpr unsigned int MAX_ROWS = 65535, MAX_BANDS = 65535;

/// Rows of index.nodes (their centres, sizes and rotations) by y, each in x
/// order (nodes of equal centre in slot order), and the gaps between
/// neighbours of a row. Linear where each row's nodes come in x order.
void buildRows(LevelIndex& index);

/// Bands of the straight edges of index.edges by the y of their two ends,
/// each by the x of the lower end then of the upper end (edges alike in
/// place order), and their gap indexes; the bent edges go to edges.loose.
/// Needs the node centres.
void buildBands(LevelIndex& index);

}  // namespace vornis
