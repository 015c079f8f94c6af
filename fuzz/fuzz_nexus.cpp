// libFuzzer target: the nexus importer on arbitrary bytes.
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::fuzzTextImport(data, size, vornis::TreeFormat::NEXUS);
  return 0;
}
