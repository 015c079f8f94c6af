// libFuzzer target: an attribute table parsed and joined by id and by label.
#include "FuzzJoin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::fuzzJoin(data, size);
  return 0;
}
