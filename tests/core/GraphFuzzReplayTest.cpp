// Runs the graph fuzz target (fuzz/fuzz_graph.cpp, checks against a plain
// model after every operation) on its committed seeds and on random inputs
// of a fixed seed, so that the suite keeps the model checks between fuzz runs.
// A breach aborts the test binary.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void replay(const std::vector<std::uint8_t>& bytes) {
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

TEST(GraphFuzzReplay, CommittedSeeds) {
  unsigned int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VORNIS_FUZZ_CORPUS "/graph")) {
    std::ifstream in(entry.path(), std::ios::binary);
    replay(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
    ++files;
  }
  EXPECT_GT(files, 0u);
}

TEST(GraphFuzzReplay, RandomInputs) {
  std::mt19937 random(12);
  for (int i = 0; i < 300; ++i) {
    std::vector<std::uint8_t> bytes(random() % 200);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    replay(bytes);
  }
}
