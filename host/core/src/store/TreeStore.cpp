#include <vornis/internal/TreeStore.h>

#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>

#include "NpyArray.h"
#include "StoreChunk.h"
#include "StoreManifest.h"

namespace vornis {

namespace {

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

bool readManifest(const std::string& path, std::string& text, std::string& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "cannot be read (missing or not a file)";
    return false;
  }
  if (static_cast<std::uint64_t>(info.st_size) > StoreManifest::MAX_BYTES) {
    error = "is larger than a manifest may be";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in.good() && !in.eof()) {
    error = "cannot be read";
    return false;
  }
  text = bytes.str();
  return true;
}

unsigned char folded(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The label against the prefix, ASCII letters folded: < 0 when the label
// sorts before every label that starts with the prefix, 0 when it starts
// with it, > 0 after.
int comparePrefix(std::string_view label, std::string_view prefix) {
  const std::size_t n = std::min(label.size(), prefix.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char a = folded(static_cast<unsigned char>(label[i]));
    const unsigned char b = folded(static_cast<unsigned char>(prefix[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  return label.size() < prefix.size() ? -1 : 0;
}

}  // namespace

struct TreeStore::Data {
  std::string folder;
  StoreManifest manifest;
  std::vector<std::uint64_t> levelStarts;  // levels + 1
  // Per level: the first position of each chunk (chunks + 1), and the chunks.
  std::vector<std::vector<std::uint64_t>> chunkStarts;
  std::vector<std::vector<std::unique_ptr<StoreChunk>>> chunks;
  std::vector<std::uint64_t> indexStarts;
  std::vector<std::unique_ptr<LabelIndexChunk>> indexChunks;
  mutable std::mutex mapping;
  mutable std::string firstFailure;

  // The chunk holding (level, position), mapped and checked; null when
  // beyond the level or when the chunk failed its check.
  const StoreChunk* chunk(std::uint32_t level, std::uint64_t position,
                          std::uint64_t& offset) const {
    const std::vector<std::uint64_t>& starts = chunkStarts[level];
    if (position >= starts.back()) return nullptr;
    const std::size_t k =
        std::size_t(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin()) - 1;
    offset = position - starts[k];
    StoreChunk& c = *chunks[level][k];
    if (!c.ready()) {
      std::lock_guard<std::mutex> lock(mapping);
      if (!c.tried()) {
        const std::uint64_t above = level == 0 ? 0 : manifest.levels[level - 1].count;
        const std::uint64_t below =
            level + 1 < manifest.levels.size() ? manifest.levels[level + 1].count : 0;
        std::string error;
        if (!c.map(folder, level, k, manifest.attributes, above, below, error) &&
            firstFailure.empty())
          firstFailure = error;
      }
    }
    return c.ready() ? &c : nullptr;
  }

  // The store id of the label index's k-th entry; NONE when unreadable.
  std::uint64_t indexEntry(std::uint64_t k) const {
    if (k >= indexStarts.back()) return NONE;
    const std::size_t c = std::size_t(std::upper_bound(indexStarts.begin(), indexStarts.end(), k) -
                                      indexStarts.begin()) -
                          1;
    LabelIndexChunk& chunk = *indexChunks[c];
    if (!chunk.ready()) {
      std::lock_guard<std::mutex> lock(mapping);
      std::string error;
      if (!chunk.tried() && !chunk.map(folder, c, manifest.nodes, error) && firstFailure.empty())
        firstFailure = error;
    }
    return chunk.ready() ? chunk.id(k - indexStarts[c]) : NONE;
  }

  // The chunk and offset of a store id.
  const StoreChunk* at(std::uint64_t id, std::uint64_t& offset) const {
    if (id >= manifest.nodes) return nullptr;
    const std::uint32_t level = levelOf(id);
    return chunk(level, id - levelStarts[level], offset);
  }
  std::uint32_t levelOf(std::uint64_t id) const {
    return static_cast<std::uint32_t>(std::upper_bound(levelStarts.begin(), levelStarts.end(), id) -
                                      levelStarts.begin() - 1);
  }
};

TreeStore::TreeStore() : data(std::make_unique<Data>()) {}
TreeStore::~TreeStore() = default;

bool TreeStore::isStore(const std::string& folder) {
  struct stat info {};
  return stat((folder + "/manifest.json").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::unique_ptr<TreeStore> TreeStore::open(const std::string& folder, std::string& error) {
  const std::string manifestPath = folder + "/manifest.json";
  std::string text, what;
  std::unique_ptr<TreeStore> store(new TreeStore());
  Data& d = *store->data;
  if (!readManifest(manifestPath, text, what) || !StoreManifest::parse(text, d.manifest, what)) {
    error = manifestPath + ": " + what;
    return nullptr;
  }
  d.folder = folder;
  const StoreManifest& m = d.manifest;
  d.levelStarts.push_back(0);
  for (const StoreManifest::Level& level : m.levels) {
    d.levelStarts.push_back(d.levelStarts.back() + level.count);
    std::vector<std::uint64_t> starts{0};
    std::vector<std::unique_ptr<StoreChunk>> held;
    for (std::uint64_t c : level.chunks) {
      starts.push_back(starts.back() + c);
      held.push_back(std::make_unique<StoreChunk>(c));
    }
    d.chunkStarts.push_back(std::move(starts));
    d.chunks.push_back(std::move(held));
  }
  d.indexStarts.push_back(0);
  for (std::uint64_t c : m.labelChunks) {
    d.indexStarts.push_back(d.indexStarts.back() + c);
    d.indexChunks.push_back(std::make_unique<LabelIndexChunk>(c));
  }
  return store;
}

const std::string& TreeStore::folder() const {
  return data->folder;
}
std::uint64_t TreeStore::size() const {
  return data->manifest.nodes;
}
std::uint32_t TreeStore::numberOfLevels() const {
  return static_cast<std::uint32_t>(data->manifest.levels.size());
}
std::uint64_t TreeStore::levelStart(std::uint32_t level) const {
  return level < numberOfLevels() ? data->levelStarts[level] : size();
}
std::uint64_t TreeStore::levelCount(std::uint32_t level) const {
  return level < numberOfLevels() ? data->manifest.levels[level].count : 0;
}
double TreeStore::layoutWidth() const {
  return data->manifest.layoutWidth;
}
double TreeStore::rowHeight() const {
  return data->manifest.rowHeight;
}
double TreeStore::rowGap() const {
  return data->manifest.rowGap;
}
const std::string& TreeStore::weight() const {
  return data->manifest.weight;
}
const std::vector<TreeStore::Attribute>& TreeStore::attributes() const {
  return data->manifest.attributes;
}
int TreeStore::attributeIndex(std::string_view name) const {
  const auto& list = data->manifest.attributes;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == name) return static_cast<int>(i);
  return -1;
}
const std::string& TreeStore::rootLabel() const {
  return data->manifest.root;
}
const TreeStore::Input& TreeStore::input() const {
  return data->manifest.input;
}

std::uint32_t TreeStore::level(std::uint64_t id) const {
  return id < size() ? data->levelOf(id) : numberOfLevels();
}

std::uint64_t TreeStore::position(std::uint64_t id) const {
  return id < size() ? id - data->levelStarts[data->levelOf(id)] : NONE;
}

std::uint64_t TreeStore::parent(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  if (!c || id == 0) return NONE;
  return data->levelStarts[data->levelOf(id) - 1] + std::uint64_t(c->parent(k));
}

std::uint64_t TreeStore::firstChild(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  if (!c) return NONE;
  return data->levelStarts[data->levelOf(id) + 1] + std::uint64_t(c->firstChild(k));
}

std::uint32_t TreeStore::childCount(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->children(k) : 0;
}

std::uint64_t TreeStore::descendants(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->descendants(k) : 0;
}

std::uint32_t TreeStore::height(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->height(k) : 0;
}

double TreeStore::x(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->x(k) : NOT_A_NUMBER;
}

double TreeStore::width(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->width(k) : 0.0;
}

std::string_view TreeStore::label(std::uint64_t id) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->label(k) : std::string_view();
}

bool TreeStore::read(std::uint64_t id, Record& record) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  if (!c) return false;
  const std::uint32_t level = data->levelOf(id);
  record.level = level;
  record.parent = level == 0 ? NONE : data->levelStarts[level - 1] + std::uint64_t(c->parent(k));
  record.firstChild = data->levelStarts[level + 1] + std::uint64_t(c->firstChild(k));
  record.children = c->children(k);
  record.descendants = c->descendants(k);
  record.height = c->height(k);
  record.x = c->x(k);
  record.width = c->width(k);
  record.label = c->label(k);
  return true;
}

double TreeStore::number(std::uint64_t id, int attribute) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->number(k, attribute) : NOT_A_NUMBER;
}

std::string_view TreeStore::text(std::uint64_t id, int attribute) const {
  std::uint64_t k = 0;
  const StoreChunk* c = data->at(id, k);
  return c ? c->text(k, attribute) : std::string_view();
}

std::vector<std::uint64_t> TreeStore::findPrefix(std::string_view prefix, std::size_t limit) const {
  std::vector<std::uint64_t> found;
  const std::uint64_t n = data->indexStarts.back();
  // The first entry whose label does not sort before the prefix.
  std::uint64_t lo = 0, hi = n;
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    const std::uint64_t id = data->indexEntry(mid);
    if (id == NONE) return found;
    if (comparePrefix(label(id), prefix) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (std::uint64_t k = lo; k < n && found.size() < limit; ++k) {
    const std::uint64_t id = data->indexEntry(k);
    if (id == NONE || comparePrefix(label(id), prefix) != 0) break;
    found.push_back(id);
  }
  return found;
}

bool TreeStore::checkAll(std::string& error) const {
  const Data& d = *data;
  for (std::uint32_t level = 0; level < numberOfLevels(); ++level)
    for (std::size_t k = 0; k < d.chunks[level].size(); ++k) {
      std::uint64_t offset = 0;
      if (d.chunkStarts[level][k] < d.chunkStarts[level][k + 1] &&
          !d.chunk(level, d.chunkStarts[level][k], offset)) {
        error = failure();
        return false;
      }
    }
  for (std::size_t c = 0; c < d.indexChunks.size(); ++c)
    if (d.indexStarts[c] < d.indexStarts[c + 1] && d.indexEntry(d.indexStarts[c]) == NONE) {
      error = failure();
      return false;
    }
  return true;
}

std::string TreeStore::failure() const {
  std::lock_guard<std::mutex> lock(data->mapping);
  return data->firstFailure;
}

}  // namespace vornis
