// A path list: one path per line, optionally after a size (du -ab, find
// -printf '%s\t%p\n', git ls-files). The folders are made from the paths;
// the names every path starts with become the root, labelled by the last
// of them (the whole path stays as its "path").
#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <cstdint>

#include "AttributeTable.h"
#include "ImportRun.h"
#include "PathLine.h"
#include "RootPath.h"
#include "SourceText.h"
#include "TextImport.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

// The children of every node by name: open addressing over (parent, name),
// the names being the nodes' labels.
class ChildIndex {
 public:
  explicit ChildIndex(const TreeAssembly& tree) : tree(tree) { slots.assign(1024, 0); }

  unsigned find(unsigned parent, std::string_view name) const {
    std::uint64_t h = hash(parent, name), tag = h >> 32;
    for (std::size_t at = h & (slots.size() - 1);; at = (at + 1) & (slots.size() - 1)) {
      std::uint64_t slot = slots[at];
      if (slot == 0) return node::INVALID_ID;
      unsigned node = static_cast<unsigned>(slot & 0xffffffffu) - 1;
      if ((slot >> 32) == tag && tree.parents[node] == parent && tree.labels[node] == name)
        return node;
    }
  }
  void insert(unsigned node) {
    if (2 * (count + 1) > slots.size()) grow();
    place(node);
    ++count;
  }

 private:
  static std::uint64_t hash(unsigned parent, std::string_view name) {
    std::uint64_t h = 1469598103934665603ull ^ (std::uint64_t(parent) * 0x9E3779B97F4A7C15ull);
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return h;
  }
  void place(unsigned node) {
    std::uint64_t h = hash(tree.parents[node], tree.labels[node]);
    std::size_t at = h & (slots.size() - 1);
    while (slots[at] != 0) at = (at + 1) & (slots.size() - 1);
    slots[at] = (h >> 32) << 32 | (std::uint64_t(node) + 1);
  }
  void grow() {
    std::vector<std::uint64_t> old(slots.size() * 2, 0);
    old.swap(slots);
    for (std::uint64_t slot : old)
      if (slot != 0) place(static_cast<unsigned>(slot & 0xffffffffu) - 1);
  }

  const TreeAssembly& tree;
  std::vector<std::uint64_t> slots;
  std::size_t count = 0;
};

// A path as git ls-files quotes an unusual one ("a\tb", "na\303\257ve"):
// its bytes; false when path is not quoted so.
bool unquoteGitPath(std::string_view path, std::string& out) {
  if (path.size() < 2 || path.front() != '"' || path.back() != '"') return false;
  out.clear();
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    char c = path[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 2 >= path.size()) return false;
    char e = path[++i];
    if (e >= '0' && e <= '7') {
      int value = 0, digits = 0;
      for (; digits < 3 && i < path.size() - 1 && path[i] >= '0' && path[i] <= '7'; ++digits)
        value = value * 8 + (path[i++] - '0');
      --i;
      out += static_cast<char>(value);
      continue;
    }
    static const char* from = "abtnvfr\"\\";
    static const char* to = "\a\b\t\n\v\f\r\"\\";
    const char* known = std::char_traits<char>::find(from, 9, e);
    if (!known) return false;
    out += to[known - from];
  }
  return true;
}

class PathListReader {
 public:
  PathListReader(SourceText& source, TreeAssembly& tree, ImportResult& result)
      : source(source), text(source.text()), tree(tree), result(result), children(tree) {}

  /// Reads the lines into tree; returns whether they carried sizes.
  bool read(bool keepSizes) {
    sized = everyLineSized();
    keepSizes = keepSizes && sized;
    tree.addNode(node::INVALID_ID);  // the top, above every path
    listedAt.push_back(0);
    ownSize.push_back(0);
    childCount.push_back(0);
    std::size_t line = 0, lines = 0;
    std::string unquoted;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = lineEnd(at);
      std::string_view content = text.substr(at, end - at);
      ++line;
      std::size_t start = at;
      at = nextLine(end);
      source.progressAt(start);
      if (content.empty()) continue;
      PathLine parsed;
      if (!parsePathLine(content, parsed))
        source.fail(start + content.find('\0'), "a NUL byte; expected a path");
      if (!sized) parsed.path = content;
      if (unquoteGitPath(parsed.path, unquoted)) parsed.path = unquoted;
      ++lines;
      add(parsed, line, start);
    }
    if (lines == 0) source.failWhole("empty input; expected one path per line");
    chooseRoot();
    if (keepSizes) addSizes();
    return keepSizes;
  }

 private:
  std::size_t lineEnd(std::size_t at) const {
    std::size_t end = text.find_first_of("\r\n", at);
    return end == std::string_view::npos ? text.size() : end;
  }
  std::size_t nextLine(std::size_t end) const {
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      return end + 2;
    return end + 1;
  }

  bool everyLineSized() {
    bool any = false;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = lineEnd(at);
      std::string_view content = text.substr(at, end - at);
      at = nextLine(end);
      if (content.empty()) continue;
      PathLine parsed;
      if (!parsePathLine(content, parsed) || !parsed.sized) return false;
      if (!suffixed) {
        std::size_t digits = content.find_first_not_of(" 0123456789.");
        suffixed = digits < content.size() && content[digits] != '\t' && content[digits] != ' ';
      }
      any = true;
    }
    return any;
  }

  // The node of name below parent, made when new; the previous path's
  // nodes are tried first (lists keep neighbours together).
  unsigned child(unsigned parent, std::string_view name, std::size_t depth) {
    if (depth < chain.size()) {
      unsigned cached = chain[depth];
      if (tree.parents[cached] == parent && tree.labels[cached] == name) return cached;
    }
    unsigned found = children.find(parent, name);
    if (found == node::INVALID_ID) {
      found = tree.addNode(parent);
      tree.labels[found].assign(name);
      listedAt.push_back(0);
      ownSize.push_back(0);
      childCount.push_back(0);
      ++childCount[parent];
      children.insert(found);
    }
    return found;
  }

  void add(const PathLine& line, std::size_t lineNumber, std::size_t offset) {
    std::string_view path = line.path;
    unsigned at = 0;
    std::size_t depth = 0;
    if (!path.empty() && path.front() == '/') at = child(at, "/", depth++);
    for (std::size_t start = 0; start <= path.size();) {
      std::size_t slash = path.find('/', start);
      if (slash == std::string_view::npos) slash = path.size();
      std::string_view name = path.substr(start, slash - start);
      start = slash + 1;
      if (name.empty() || name == ".") continue;
      at = child(at, name, depth++);
    }
    chain.resize(depth);
    for (unsigned node = at; depth-- > 0; node = tree.parents[node]) chain[depth] = node;
    if (listedAt[at] != 0) {
      ++result.skippedEntries;
      if (result.skipped.size() < ImportResult::SKIPPED_KEPT)
        result.skipped.push_back(
            {source.name() + ":" + std::to_string(lineNumber) + ": " + std::string(line.path),
             "listed again (first on line " + std::to_string(listedAt[at]) +
                 "); the first is kept"});
      return;
    }
    (void)offset;
    listedAt[at] = lineNumber;
    ownSize[at] = line.size;
  }

  // The root: the top, or below it the chain of names every path starts
  // with, down to the first that is listed or has several children.
  void chooseRoot() {
    unsigned root = 0;
    std::string label;
    while (listedAt[root] == 0 && childCount[root] == 1) {
      root = root + 1;  // the top's only child is the first node made below it, and so on
      const std::string& name = tree.labels[root];
      label += label.empty() || label.back() == '/' ? name : "/" + name;
    }
    if (root == 0) label = topLabel();
    if (root == 0) {
      tree.labels[0] = label;
      return;
    }
    // Drop the chain above the root: its nodes are the first ones.
    unsigned drop = root;
    TreeAssembly kept;
    for (unsigned i = drop; i < tree.size(); ++i) {
      unsigned parent = i == drop ? node::INVALID_ID : tree.parents[i] - drop;
      kept.addNode(parent);
      kept.labels.back() = std::move(tree.labels[i]);
    }
    kept.labels[0] = label;
    tree.parents.swap(kept.parents);
    tree.labels.swap(kept.labels);
    listedAt.erase(listedAt.begin(), listedAt.begin() + drop);
    ownSize.erase(ownSize.begin(), ownSize.begin() + drop);
  }

  std::string topLabel() const {
    const std::string& name = source.name();
    if (name.empty() || name.front() == '<') return ".";
    std::size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    return base.empty() ? name : base;
  }

  // A folder's size: its own line's plus everything below it, as find lists
  // them; or, when the list is du's, its own line's alone. A list is du's
  // when every listed folder holds at least what is listed below it, and
  // its folders come after their contents (du's order), or the list is
  // sorted by size and every folder holds more than what is below it (a
  // sorted du list; find's lines of small files may be sorted by chance,
  // but then a folder holds no more than its sub-folder: both are 4096).
  void addSizes() {
    const unsigned n = tree.size();
    std::vector<double> below(n, 0), sum(n, 0);
    std::vector<std::size_t> lastBelow(n, 0);
    bool holdsContents = true, holdsMore = true, postorder = true, nested = false;
    for (unsigned i = n; i-- > 0;) {
      bool listed = listedAt[i] != 0;
      if (listed && lastBelow[i] != 0) {
        nested = true;
        double slack = suffixed ? ownSize[i] * 0.1 + 1024 : 0;
        holdsContents = holdsContents && ownSize[i] + slack >= below[i];
        holdsMore = holdsMore && ownSize[i] + slack > below[i];
        postorder = postorder && listedAt[i] > lastBelow[i];
      }
      double asDu = listed ? ownSize[i] : below[i];
      sum[i] += ownSize[i];
      unsigned parent = tree.parents[i];
      if (parent == node::INVALID_ID) continue;
      below[parent] += asDu;
      sum[parent] += sum[i];
      std::size_t last = std::max(lastBelow[i], listed ? listedAt[i] : std::size_t(0));
      lastBelow[parent] = std::max(lastBelow[parent], last);
    }
    bool duStyle = nested && holdsContents && (postorder || (holdsMore && sortedBySize()));
    AttributeColumn* size = tree.attributes.add("size", true);
    if (!size) return;
    size->reserve(n);
    size->setKind(AttributeColumn::Kind::NUMBER);
    for (unsigned i = 0; i < n; ++i) {
      double value = !duStyle ? sum[i] : listedAt[i] != 0 ? ownSize[i] : below[i];
      if (value != 0) size->setNumber(i, value);
    }
  }

  // Whether the listed sizes, in line order, never grow or never shrink.
  bool sortedBySize() const {
    std::vector<std::pair<std::size_t, double>> lines;
    for (std::size_t i = 0; i < listedAt.size(); ++i)
      if (listedAt[i] != 0) lines.push_back({listedAt[i], ownSize[i]});
    std::sort(lines.begin(), lines.end());
    bool down = true, up = true;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      down = down && lines[i].second <= lines[i - 1].second;
      up = up && lines[i].second >= lines[i - 1].second;
    }
    return down || up;
  }

  SourceText& source;
  std::string_view text;
  TreeAssembly& tree;
  ImportResult& result;
  ChildIndex children;
  bool sized = false, suffixed = false;
  std::vector<std::size_t> listedAt;  // the line a node is listed on; 0: not listed
  std::vector<double> ownSize;
  std::vector<unsigned> childCount;
  std::vector<unsigned> chain;  // the nodes of the previous path, by depth
};

}  // namespace

ImportResult importPathListText(std::string_view text, const std::string& sourceName,
                                PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::PATHS, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress);
    TreeAssembly tree;
    if (PathListReader(source, tree, result).read(context.keepAttributes)) result.weight = "size";
    labelRootByLastPart(tree, context.keepAttributes);
    if (context.table)
      context.table->join(
          tree.size(), [&](unsigned i) { return std::string_view(tree.labels[i]); }, false,
          tree.attributes, result.join);
    return assembleTree(tree, result);
  });
}

ImportResult importPathList(std::string_view text, const std::string& sourceName,
                            PluginProgress* progress) {
  return importPathListText(text, sourceName, progress, ImportContext());
}

}  // namespace vornis
