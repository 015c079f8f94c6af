// libFuzzer target: the ncdu export importer on arbitrary bytes.
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::fuzzTextImport(data, size, vornis::TreeFormat::NCDU);
  return 0;
}
