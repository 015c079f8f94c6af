/*
 * Turns rows of ids and parent ids into a graph. build() resolves the parents to row numbers,
 * checks for one root and no cycle, joins the attribute table, and only then gives up the rows and
 * the text and calls assembleTree(). The checks lean on their order: checkSingleRoot() lets a
 * table without a root pass, because checkAcyclic() must then find a cycle. Rows are numbered
 * across pieces, so parts and partFirst change together, partFirst[k] being the number of the
 * first row in parts[k].
 */
#include "TableTree.h"

#include <vornis/internal/TreeImporter.h>

#include <memory>
#include "AttributeTable.h"

#include "../parallel/BackgroundRelease.h"
#include "IdIndex.h"
#include "ImportFailure.h"
#include "IntegerIdLinks.h"
#include "SourceText.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {
constexpr std::size_t MAX_CYCLE_IDS_SHOWN = 8;
// Tables from this size on free their rows and text on another thread.
constexpr std::size_t BACKGROUND_RELEASE_ROWS = 100000;
}  // namespace

TableTree::RowView TableTree::viewOf(const Piece& piece, const Row& r) const {
  auto offsetOf = [&](Text t) -> std::size_t {
    if (t.length & KEPT) return piece.kept[t.at].offset;
    // A QUOTED text begins one byte after the place it was written, so the quote's own offset is
    // given back: a text at 41 reports 40.
    return t.at - ((t.length & QUOTED) ? 1 : 0);
  };
  return {textOf(piece, r.id), textOf(piece, r.parent), offsetOf(r.id), offsetOf(r.parent)};
}

TableTree::RowView TableTree::row(std::size_t i) const {
  if (parts.size() == 1) return viewOf(parts[0], parts[0].rows[i]);
  // upper_bound finds the first piece that starts after i, and the one before it holds i. With
  // partFirst {0, 100, 250}, row 120 gives index 2, so piece 1 and its row 20.
  std::size_t piece =
      std::size_t(std::upper_bound(partFirst.begin(), partFirst.end(), i) - partFirst.begin()) - 1;
  return viewOf(parts[piece], parts[piece].rows[i - partFirst[piece]]);
}

void TableTree::append(TableTree&& part) {
  // This must come before count grows: count is still the row number that the first row of part
  // will get, and labels are indexed by row.
  labels.append(part.labels, static_cast<unsigned>(count));
  part.labels = ValueStore<std::string>();
  decoded.absorb(std::move(part.decoded));
  // Drops the empty piece a new table starts with, so that one appended part still leaves a single
  // piece and row() keeps its direct path.
  if (parts.size() == 1 && parts[0].rows.empty()) {
    parts.clear();
    partFirst.clear();
  }
  for (Piece& piece : part.parts) {
    if (piece.rows.empty()) continue;
    partFirst.push_back(count);
    count += piece.rows.size();
    parts.push_back(std::move(piece));
  }
  // add() and reserve() write to parts.back(), so at least one piece has to exist even when every
  // part was empty.
  if (parts.empty()) {
    parts.emplace_back();
    partFirst.push_back(0);
  }
  part.parts.assign(1, {});
  part.count = 0;
}

Graph* TableTree::build(SourceText& source, const ImportContext& context, ImportResult& result) {
  if (count == 0) source.failWhole("no rows; expected at least one node");
  // INVALID_ID marks a root or a row not found, so every row number has to stay below it.
  if (count >= node::INVALID_ID) source.failWhole("too many rows");
  std::vector<unsigned> parents = linkParents(source);
  checkSingleRoot(source, parents);
  checkAcyclic(source, parents);
  // The join reads ids through row(), whose views point into the text or the decoded storage, so
  // it has to run before both are given up below.
  if (context.table)
    context.table->join(
        static_cast<unsigned>(count), [&](unsigned i) { return row(i).id; }, true, attributes,
        result.join);
  // Nothing can fail at a position any more: the rows and the text go
  // before the graph is built, so the peak holds one of them, not both.
  // A large table's rows and text are freed on another thread meanwhile.
  std::vector<Piece> rows(1);
  // The rows move to a local, and parts is left with one empty piece, the state a new table starts
  // in.
  rows.swap(parts);
  partFirst.assign(1, 0);
  // Taken before count is reset, or every table would look small.
  const bool large = count >= BACKGROUND_RELEASE_ROWS;
  count = 0;
  std::string text = source.takeText();
  std::unique_ptr<BackgroundRelease> release;
  if (large)
    release =
        std::make_unique<BackgroundRelease>(std::move(rows), std::move(decoded), std::move(text));
  // For a small table the memory goes here. Destroying the pieces frees their row storage, while a
  // string may keep its capacity on clear(), hence the swap for the text.
  rows.clear();
  decoded.clear();
  std::string().swap(text);
  labels.shrinkToFit();
  return assembleTree(parents, std::move(labels), attributes, result);
}

void TableTree::failDuplicate(const SourceText& source, unsigned i, unsigned first) const {
  source.fail(row(i).idOffset, "duplicate id " + quoteId(row(i).id) + " (first defined at line " +
                                   std::to_string(source.lineOf(row(first).idOffset)) +
                                   "); expected unique ids");
}

void TableTree::failUnknownParent(const SourceText& source, unsigned i) const {
  const RowView at = row(i);
  source.fail(at.parentOffset, "unknown parent " + quoteId(at.parent) + " of id " + quoteId(at.id) +
                                   "; expected the id of another row");
}

std::vector<unsigned> TableTree::linkParents(const SourceText& source) const {
  std::vector<unsigned> parents;
  IntegerIdLinks::Outcome integers = IntegerIdLinks::link(*this, threads, parents);
  // When the integer path applies its answer is final. A duplicate is reported ahead of an unknown
  // parent, as in the general path below.
  if (integers.applies) {
    if (integers.duplicate != node::INVALID_ID)
      failDuplicate(source, integers.duplicate, integers.firstOfDuplicate);
    if (integers.unknownParent != node::INVALID_ID)
      failUnknownParent(source, integers.unknownParent);
    return parents;
  }
  IdIndex index(*this);
  // Every id goes in before a parent is looked up, so a row may name a parent listed after it.
  // insert() returns the earlier row with the same id, or INVALID_ID for a new one.
  for (unsigned i = 0; i < count; ++i) {
    unsigned first = index.insert(i);
    if (first != node::INVALID_ID) failDuplicate(source, i, first);
  }
  parents.assign(count, node::INVALID_ID);
  // i counts rows across the pieces; walking the pieces directly spares the search row() would do
  // for each row.
  unsigned i = 0;
  for (const Piece& piece : parts) {
    for (const Row& at : piece.rows) {
      std::string_view parentId = textOf(piece, at.parent);
      if (!parentId.empty()) {
        unsigned parent = index.find(parentId);
        if (parent == node::INVALID_ID) failUnknownParent(source, i);
        parents[i] = parent;
      }
      ++i;
    }
  }
  return parents;
}

// Fails at the second row without a parent and names the first in the message: with rows 0 and 5
// parentless, the error points at the id of row 5.
void TableTree::checkSingleRoot(const SourceText& source,
                                const std::vector<unsigned>& parents) const {
  unsigned firstRoot = node::INVALID_ID;
  for (unsigned i = 0; i < parents.size(); ++i) {
    if (parents[i] != node::INVALID_ID) continue;
    if (firstRoot == node::INVALID_ID) {
      firstRoot = i;
      continue;
    }
    source.fail(row(i).idOffset, "several roots: " + quoteId(row(firstRoot).id) + " (line " +
                                     std::to_string(source.lineOf(row(firstRoot).idOffset)) +
                                     ") and " + quoteId(row(i).id) +
                                     " have no parent; expected exactly one root");
  }
  // No root at all: every row has a parent, so the parent links hold a
  // cycle, which checkAcyclic() reports with its ids.
}

void TableTree::checkAcyclic(const SourceText& source, const std::vector<unsigned>& parents) const {
  // Parents listed before their children (most tables) leave no room for
  // a cycle: every walk up goes to smaller rows.
  bool ordered = true;
  for (unsigned i = 0; i < parents.size() && ordered; ++i)
    ordered = parents[i] == node::INVALID_ID || parents[i] < i;
  if (ordered) return;
  // 0 = not yet known, 1 = on the walk in progress, 2 = reaches the root.
  std::vector<unsigned char> state(parents.size(), 0);
  std::vector<unsigned> walk;
  for (unsigned start = 0; start < parents.size(); ++start) {
    if (state[start] == 2) continue;
    walk.clear();
    unsigned at = start;
    // The walk ends above the root, at a row already known to reach it, or at a row of this same
    // walk. Rows are marked as they are passed and not walked again, so the whole check is linear.
    while (at != node::INVALID_ID && state[at] == 0) {
      state[at] = 1;
      walk.push_back(at);
      at = parents[at];
    }
    // State 1 can only come from this walk, since an earlier one either set its rows to 2 or
    // failed.
    if (at != node::INVALID_ID && state[at] == 1) {
      // The walk came back to one of its own rows: list the cycle from there.
      std::size_t from = 0;
      while (walk[from] != at) ++from;
      // With parents {1, 2, 1} the walk from row 0 is 0, 1, 2 and returns to 1. from is then 1,
      // which leaves row 0 out, and the message lists the ids of rows 1, 2 and 1 again.
      std::string ids;
      for (std::size_t k = from; k < walk.size() && k - from < MAX_CYCLE_IDS_SHOWN; ++k)
        ids += (k == from ? "" : " -> ") + quoteId(row(walk[k]).id);
      if (walk.size() - from > MAX_CYCLE_IDS_SHOWN) ids += " -> ...";
      ids += " -> " + quoteId(row(at).id);
      source.fail(row(at).parentOffset,
                  "cycle of parents " + ids + "; expected every row to lead up to the root");
    }
    for (unsigned k : walk) state[k] = 2;
  }
}

}  // namespace vornis
