// libFuzzer target: the folder importer on a directory tree built from the
// input bytes (files, folders, links, unreadable folders, pipes).
#include "FolderScript.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::FolderScript script(data, size);
  if (script.path().empty()) return 0;
  vornis::ImportResult result = vornis::importFolder(script.path());
  vornis::checkImport(result, script.path());
  delete result.graph;
  return 0;
}
