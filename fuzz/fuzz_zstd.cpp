// libFuzzer target: the zstd decoder behind compressed inputs, with its limit.
#include "FuzzJoin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vornis::fuzzZstd(data, size);
  return 0;
}
