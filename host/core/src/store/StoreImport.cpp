#include <vornis/internal/StoreImport.h>

#include <vornis/PluginProgress.h>
#include <vornis/internal/TreeStore.h>
#include <cmath>

#include "import/AttributeSet.h"
#include "import/ImportFailure.h"
#include "import/TreeAssembly.h"

namespace vornis {

namespace {

constexpr std::uint64_t PROGRESS_STEP = 65536;

bool cancelled(PluginProgress* progress, std::uint64_t done, std::uint64_t total) {
  return progress && done % PROGRESS_STEP == 0 &&
         progress->progress(static_cast<unsigned long>(done), static_cast<unsigned long>(total)) !=
             ProgressState::CONTINUE;
}

// Every node of a level below the root lies in its parent's children, and
// the level above has as many children as this level has nodes: the
// parent and child arrays tell one tree.
std::string disagreement(const TreeStore& store, std::uint32_t level) {
  const std::uint64_t start = store.levelStart(level), end = start + store.levelCount(level);
  for (std::uint64_t id = start; id < end; ++id) {
    const std::uint64_t parent = store.parent(id);
    const std::uint64_t first = store.firstChild(parent);
    if (id < first || id - first >= store.childCount(parent))
      return "node " + std::to_string(id - start) + " is not among its parent's children";
  }
  std::uint64_t children = 0;
  const std::uint64_t above = store.levelStart(level - 1);
  for (std::uint64_t id = above; id < start; ++id) children += store.childCount(id);
  if (children != store.levelCount(level))
    return "the level above has " + std::to_string(children) + " children, not " +
           std::to_string(store.levelCount(level));
  return std::string();
}

void readAttributes(const TreeStore& store, AttributeSet& set) {
  const auto& attributes = store.attributes();
  const unsigned n = static_cast<unsigned>(store.size());
  for (std::size_t a = 0; a < attributes.size(); ++a) {
    AttributeColumn* column = set.add(attributes[a].name, attributes[a].summed);
    if (!column) continue;
    column->reserve(n);
    const int index = static_cast<int>(a);
    if (attributes[a].kind == TreeStore::AttributeKind::NUMBER) {
      column->setKind(AttributeColumn::Kind::NUMBER);
      for (unsigned id = 0; id < n; ++id) {
        const double value = store.number(id, index);
        if (!std::isnan(value) && value != 0) column->setNumber(id, value);
      }
    } else {
      column->setKind(AttributeColumn::Kind::STRING);
      for (unsigned id = 0; id < n; ++id) {
        const std::string_view value = store.text(id, index);
        if (!value.empty()) column->setText(id, value);
      }
    }
  }
}

}  // namespace

ImportResult importStore(const TreeStore& store, PluginProgress* progress, std::uint64_t maxNodes) {
  ImportResult result;
  const std::string& name = store.folder();
  const std::uint64_t n = store.size();
  if (n > maxNodes || n >= node::INVALID_ID) {
    result.error = name + ": " + std::to_string(n) + " nodes are more than are loaded whole (" +
                   std::to_string(maxNodes) + ")";
    return result;
  }
  std::string error;
  if (!store.checkAll(error)) {
    result.error = error;
    return result;
  }
  for (std::uint32_t level = 1; level < store.numberOfLevels(); ++level) {
    const std::string wrong = disagreement(store, level);
    if (!wrong.empty()) {
      result.error = store.folder() + "/levels/" + std::to_string(level) + ": " + wrong;
      return result;
    }
  }
  std::vector<unsigned> parents(n);
  ValueStore<std::string> labels;
  std::size_t bytes = 0;
  for (std::uint64_t id = 0; id < n; ++id) bytes += store.label(id).size();
  labels.reserve(n, static_cast<unsigned>(n));
  labels.reserveText(bytes);
  for (std::uint64_t id = 0; id < n; ++id) {
    const std::uint64_t parent = store.parent(id);
    parents[id] = parent == TreeStore::NONE ? node::INVALID_ID : static_cast<unsigned>(parent);
    labels.set(static_cast<unsigned>(id), store.label(id));
    if (cancelled(progress, id, n)) {
      result.error = name + ": load cancelled";
      return result;
    }
  }
  AttributeSet attributes;
  readAttributes(store, attributes);
  // The weight keeps the name its attribute gets in the graph.
  const int weight = store.attributeIndex(store.weight());
  const std::string weightName =
      weight >= 0 && std::size_t(weight) < attributes.size() ? attributes[weight].name() : "";
  try {
    result.graph = assembleTree(parents, std::move(labels), attributes, result);
  } catch (const ImportFailure& failure) {
    result = ImportResult();
    result.error = name + ": " + failure.what();
    return result;
  }
  result.weight = weightName;
  return result;
}

}  // namespace vornis
