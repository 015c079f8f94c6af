// libFuzzer target: the json table importer on arbitrary bytes.
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::fuzzTextImport(data, size, vornis::TreeFormat::JSON_TABLE);
  return 0;
}
