#include "TableTree.h"

#include <vornis/internal/TreeImporter.h>

#include "AttributeTable.h"
#include "IdIndex.h"
#include "ImportFailure.h"
#include "SourceText.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {
constexpr std::size_t MAX_CYCLE_IDS_SHOWN = 8;
}  // namespace

Graph* TableTree::build(SourceText& source, const ImportContext& context, ImportResult& result) {
  if (rows_.empty()) source.failWhole("no rows; expected at least one node");
  if (rows_.size() >= node::INVALID_ID) source.failWhole("too many rows");
  std::vector<unsigned> parents = linkParents(source);
  checkSingleRoot(source, parents);
  checkAcyclic(source, parents);
  if (context.table)
    context.table->join(
        static_cast<unsigned>(rows_.size()), [&](unsigned i) { return rows_[i].id; }, true,
        attributes, result.join);
  // Nothing can fail at a position any more: the rows and the text go
  // before the graph is built, so the peak holds one of them, not both.
  std::vector<Row>().swap(rows_);
  decoded.clear();
  source.releaseText();
  labels.shrinkToFit();
  return assembleTree(parents, std::move(labels), attributes, result);
}

std::vector<unsigned> TableTree::linkParents(const SourceText& source) const {
  IdIndex index(rows_);
  for (unsigned i = 0; i < rows_.size(); ++i) {
    unsigned first = index.insert(i);
    if (first != node::INVALID_ID)
      source.fail(rows_[i].idOffset, "duplicate id " + quoteId(rows_[i].id) +
                                         " (first defined at line " +
                                         std::to_string(source.lineOf(rows_[first].idOffset)) +
                                         "); expected unique ids");
  }
  std::vector<unsigned> parents(rows_.size(), node::INVALID_ID);
  for (unsigned i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    if (row.parent.empty()) continue;
    unsigned parent = index.find(row.parent);
    if (parent == node::INVALID_ID)
      source.fail(row.parentOffset, "unknown parent " + quoteId(row.parent) + " of id " +
                                        quoteId(row.id) + "; expected the id of another row");
    parents[i] = parent;
  }
  return parents;
}

void TableTree::checkSingleRoot(const SourceText& source,
                                const std::vector<unsigned>& parents) const {
  unsigned firstRoot = node::INVALID_ID;
  for (unsigned i = 0; i < parents.size(); ++i) {
    if (parents[i] != node::INVALID_ID) continue;
    if (firstRoot == node::INVALID_ID) {
      firstRoot = i;
      continue;
    }
    source.fail(rows_[i].idOffset, "several roots: " + quoteId(rows_[firstRoot].id) + " (line " +
                                       std::to_string(source.lineOf(rows_[firstRoot].idOffset)) +
                                       ") and " + quoteId(rows_[i].id) +
                                       " have no parent; expected exactly one root");
  }
  // No root at all: every row has a parent, so the parent links hold a
  // cycle, which checkAcyclic() reports with its ids.
}

void TableTree::checkAcyclic(const SourceText& source, const std::vector<unsigned>& parents) const {
  // 0 = not yet known, 1 = on the walk in progress, 2 = reaches the root.
  std::vector<unsigned char> state(parents.size(), 0);
  std::vector<unsigned> walk;
  for (unsigned start = 0; start < parents.size(); ++start) {
    if (state[start] == 2) continue;
    walk.clear();
    unsigned at = start;
    while (at != node::INVALID_ID && state[at] == 0) {
      state[at] = 1;
      walk.push_back(at);
      at = parents[at];
    }
    if (at != node::INVALID_ID && state[at] == 1) {
      // The walk came back to one of its own rows: list the cycle from there.
      std::size_t from = 0;
      while (walk[from] != at) ++from;
      std::string ids;
      for (std::size_t k = from; k < walk.size() && k - from < MAX_CYCLE_IDS_SHOWN; ++k)
        ids += (k == from ? "" : " -> ") + quoteId(rows_[walk[k]].id);
      if (walk.size() - from > MAX_CYCLE_IDS_SHOWN) ids += " -> ...";
      ids += " -> " + quoteId(rows_[at].id);
      source.fail(rows_[at].parentOffset,
                  "cycle of parents " + ids + "; expected every row to lead up to the root");
    }
    for (unsigned k : walk) state[k] = 2;
  }
}

}  // namespace vornis
