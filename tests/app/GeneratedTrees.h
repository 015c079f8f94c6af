#pragma once
// Large trees for the viewer's walk tests, made in the test's set-up: an
// unbalanced folder written to disk, and the class hierarchy of this
// machine's Python standard library (written by tests/app/fixtures/class_tree.py).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace vornis::testing {

/// One node of a generated tree: the labels from the root down to it.
struct TreeEntry {
  std::vector<std::string> path;
  bool leaf = true;
  /// Whether following the labels from the root, the first child of each
  /// label at every level, leads here (no earlier sibling on the way has
  /// the same label): what `goto PATH` can name.
  bool named = true;
};

/// `PATH` for `goto`: the labels joined by "/".
inline std::string gotoPath(const TreeEntry& entry) {
  std::string joined;
  for (const std::string& label : entry.path) joined += (joined.empty() ? "" : "/") + label;
  return joined;
}

/// Writes a folder of `entries` entries (folders and empty files) under
/// parent/name, shaped as real folders are: at every level one folder holds
/// most of what is below and its siblings hold little, so that in the tidy
/// layout the small ones share a few pixels beside the large one. Names are
/// unique and none is a part of another ("n17.d", "n18.f"), so a search for
/// one finds it alone. Returns every entry, the root first; empty when the
/// folder cannot be written.
inline std::vector<TreeEntry> writeUnbalancedFolder(const QString& parent, const std::string& name,
                                                    unsigned entries, unsigned seed = 7) {
  std::mt19937 random(seed);
  auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };  // 0 .. n-1
  std::vector<TreeEntry> all{{{name}, false}};
  struct Pending {
    size_t entry;
    unsigned budget;  // entries to make below it
  };
  std::vector<Pending> pending{{0, entries - 1}};
  unsigned counter = 0;
  const std::string base = QDir(parent).absolutePath().toStdString();
  auto where = [&](const TreeEntry& e) {
    std::string path = base;
    for (const std::string& label : e.path) path += "/" + label;
    return path;
  };
  if (!QDir().mkpath(QString::fromStdString(where(all[0])))) return {};
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    const std::vector<std::string> prefix = all[at.entry].path;
    unsigned budget = at.budget;
    // A few files of its own, then folders sharing the rest unevenly.
    const unsigned files = std::min(budget, budget <= 12 ? budget : 1 + below(4));
    for (unsigned i = 0; i < files; ++i) {
      TreeEntry file{prefix, true};
      file.path.push_back("n" + std::to_string(counter++) + ".f");
      std::ofstream(where(file));
      all.push_back(file);
    }
    budget -= files;
    if (budget == 0) continue;
    const unsigned folders = std::min(budget, 2 + below(9));
    // The first folder takes about 70 % of the budget, the others share the rest.
    std::vector<unsigned> shares(folders, 0);
    unsigned left = budget - folders;  // each folder is one entry itself
    shares[0] = left * 7 / 10;
    left -= shares[0];
    for (unsigned i = 1; i < folders; ++i) {
      const unsigned share = i + 1 == folders ? left : below(left + 1);
      shares[i] = share;
      left -= share;
    }
    for (unsigned i = 0; i < folders; ++i) {
      TreeEntry folder{prefix, false};
      folder.path.push_back("n" + std::to_string(counter++) + ".d");
      if (!QDir().mkpath(QString::fromStdString(where(folder)))) return {};
      all.push_back(folder);
      pending.push_back({all.size() - 1, shares[i]});
    }
  }
  return all;
}

/// The class hierarchy of Python's standard library (and of the installed
/// packages among `packages`, with the system's interpreter) as nested JSON
/// in path; false when python3 cannot make it.
inline bool writeClassTree(const QString& path, std::string& error,
                           const QStringList& packages = {}) {
  QProcess python;
  python.setStandardOutputFile(path);
  // The system's interpreter sees the system's packages.
  const QString interpreter = !packages.isEmpty() && QFile::exists("/usr/bin/python3")
                                  ? QStringLiteral("/usr/bin/python3")
                                  : QStringLiteral("python3");
  python.start(interpreter,
               QStringList{QStringLiteral(VORNIS_APP_FIXTURES "/class_tree.py")} + packages);
  if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit ||
      python.exitCode() != 0) {
    error = "python3 class_tree.py failed: " + python.readAllStandardError().toStdString();
    return false;
  }
  return true;
}

/// Every node of a nested JSON tree ({"name", "children"}), depth first.
inline std::vector<TreeEntry> jsonTreeEntries(const QString& path) {
  std::ifstream in(path.toStdString());
  const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  std::vector<TreeEntry> all;
  if (root.is_discarded()) return all;
  struct Pending {
    const nlohmann::json* at;
    std::vector<std::string> labels;
    bool named;
  };
  std::vector<Pending> pending{{&root, {root.value("name", "")}, true}};
  while (!pending.empty()) {
    Pending next = std::move(pending.back());
    pending.pop_back();
    const nlohmann::json& children = (*next.at)["children"];
    all.push_back({next.labels, children.empty(), next.named});
    std::set<std::string> seen;
    std::vector<Pending> below;
    for (const nlohmann::json& child : children) {
      const std::string label = child.value("name", "");
      std::vector<std::string> labels = next.labels;
      labels.push_back(label);
      below.push_back({&child, labels, next.named && seen.insert(label).second});
    }
    for (auto child = below.rbegin(); child != below.rend(); ++child)
      pending.push_back(std::move(*child));
  }
  return all;
}

/// count entries spread over the depths: for each of count depths evenly
/// spaced from 1 to the deepest, one entry of that depth chosen at random
/// among those accepted (all when accept is null). An entry's depth is its
/// number of ancestors.
template <typename Accept>
std::vector<TreeEntry> spreadOverDepths(const std::vector<TreeEntry>& all, unsigned count,
                                        Accept accept, unsigned seed = 11) {
  size_t deepest = 0;
  for (const TreeEntry& e : all) deepest = std::max(deepest, e.path.size() - 1);
  std::mt19937 random(seed);
  std::vector<TreeEntry> chosen;
  for (unsigned i = 0; i < count && deepest > 0; ++i) {
    const size_t depth = 1 + (deepest - 1) * i / std::max(1u, count - 1);
    std::vector<const TreeEntry*> candidates;
    for (const TreeEntry& e : all)
      if (e.path.size() - 1 == depth && accept(e)) candidates.push_back(&e);
    if (candidates.empty()) continue;
    chosen.push_back(*candidates[random() % candidates.size()]);
  }
  return chosen;
}

}  // namespace vornis::testing
