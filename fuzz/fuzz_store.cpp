// libFuzzer target: a store whose manifest and one array file are arbitrary
// bytes. The input is the manifest, a NUL, one byte choosing which file of
// a small good store it replaces, then that file's bytes (no NUL: only the
// manifest changes). Opening, checking every chunk, queries by id, prefix
// search and loading the whole tree must refuse what is wrong with a
// message and never read out of bounds; the .npy header parser sees the
// bytes directly as well.
#include <unistd.h>
#include <vornis/Graph.h>
#include <vornis/internal/StoreImport.h>
#include <vornis/internal/TreeStore.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../host/core/src/store/NpyHeader.h"
#include "../tests/support/StoreWriter.h"
#include "../tests/support/TestFiles.h"

namespace {

using namespace vornis;

const char* const FILES[] = {
    "levels/0/parent.0.npy",
    "levels/1/parent.0.npy",
    "levels/1/firstChild.1.npy",
    "levels/1/children.0.npy",
    "levels/2/labelOffsets.0.npy",
    "levels/2/labels.0.npy",
    "levels/1/x.0.npy",
    "levels/2/width.1.npy",
    "levels/1/attr.kind.offsets.0.npy",
    "levels/2/attr.kind.bytes.0.npy",
    "levels/2/attr.size.0.npy",
    "labelIndex/ids.0.npy",
};

testsupport::StoreContents contents() {
  testsupport::StoreContents s;
  s.parent = {testsupport::StoreContents::NO_PARENT, 0, 0, 0, 1, 1, 3};
  s.label = {"root", "a", "B", "c", "d", "E", "f"};
  s.x = {500, 200, 600, 850, 100, 300, 850};
  s.width = {1000, 400, 400, 300, 200, 200, 300};
  s.numbers = {{"size", {60, 40, 10, 10, 20, 20, 10}}};
  s.summed = {true};
  s.texts = {{"kind", {"d", "d", "f", "d", "f", "f", "f"}}};
  s.weight = "size";
  s.chunkSize = 2;
  return s;
}

const std::string& folder() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("vornis-fuzz-store-" + std::to_string(getpid())))
          .string();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  NpyHeader header;
  std::string error;
  NpyHeader::parse(data, size, header, error);

  testsupport::writeStore(folder(), contents());
  const std::size_t split = input.find('\0');
  testsupport::writeText(folder() + "/manifest.json", input.substr(0, split));
  if (split != std::string::npos && split + 1 < input.size()) {
    const std::size_t which = std::uint8_t(input[split + 1]) % std::size(FILES);
    testsupport::writeText(folder() + "/" + FILES[which], input.substr(split + 2));
  }
  std::unique_ptr<TreeStore> store = TreeStore::open(folder(), error);
  if (!store) {
    if (error.find("manifest.json") == std::string::npos) std::abort();
    return 0;
  }
  const bool good = store->checkAll(error);
  if (!good && error.empty()) std::abort();
  for (std::uint64_t id = 0; id < store->size() + 2 && id < 64; ++id) {
    store->label(id);
    const std::uint64_t parent = store->parent(id);
    if (parent != TreeStore::NONE && parent >= id) std::abort();  // parents come first
    store->firstChild(id);
    for (int a = -1; a <= static_cast<int>(store->attributes().size()); ++a) {
      store->number(id, a);
      store->text(id, a);
    }
  }
  store->findPrefix("a", 8);
  store->findPrefix("", 8);
  ImportResult result = importStore(*store, nullptr, 64);
  if (result.graph) {
    if (!good || result.graph->numberOfEdges() + 1 != result.graph->numberOfNodes()) std::abort();
    delete result.graph;
  } else if (result.error.empty()) {
    std::abort();
  }
  return 0;
}
