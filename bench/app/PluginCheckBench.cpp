// What the plugin check's cache saves and costs, on this build's navigator:
// - PluginVerdict: a cached verdict (the cache read, the checker's and the
//   library's digests compared) against its baseline, the check in a child
//   process that the verdict stands for;
// - LibraryRead: the library's key (SHA-256 of its bytes) against a plain
//   read of the same bytes;
// - CacheRead: reading a full cache (256 verdicts) against reading its bytes.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <vornis/internal/PluginCheck.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/FileKey.h"
#include "plugins/PluginCheckCache.h"

namespace {

const std::string NAVIGATOR = VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so";
const std::string CHECKER = VORNIS_PLUGIN_CHECKER;

// A scratch folder for the cache files, made once.
const std::string& scratch() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vornis-bench-XXXXXX";
    return std::string(mkdtemp(pattern) ? pattern : "/tmp");
  }();
  return folder;
}

std::size_t readWhole(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(1 << 20);
  std::size_t total = 0;
  for (ssize_t got; fd >= 0 && (got = read(fd, buffer.data(), buffer.size())) > 0;) total += got;
  if (fd >= 0) close(fd);
  return total;
}

void PluginVerdict_Baseline(benchmark::State& state) {
  for (auto _ : state) {
    const vornis::PluginCheck::Verdict verdict = vornis::PluginCheck::run(CHECKER, NAVIGATOR, 20);
    if (!verdict.loadable) state.SkipWithError(verdict.reason.c_str());
  }
}
BENCHMARK(PluginVerdict_Baseline)->Unit(benchmark::kMillisecond)->Iterations(20);

void PluginVerdict_Cached(benchmark::State& state) {
  const std::string file = scratch() + "/verdict.json";
  {
    vornis::PluginCheckCache cache(file, CHECKER);
    vornis::FileKey key;
    vornis::FileKey::of(NAVIGATOR, key);
    cache.store(NAVIGATOR, key, vornis::PluginCheck::run(CHECKER, NAVIGATOR, 20));
    cache.save();
  }
  for (auto _ : state) {
    vornis::PluginCheckCache cache(file, CHECKER);
    vornis::PluginCheck::Verdict verdict;
    if (!cache.find(NAVIGATOR, verdict)) state.SkipWithError("no cached verdict");
  }
}
BENCHMARK(PluginVerdict_Cached)->Unit(benchmark::kMillisecond);

void LibraryRead_Baseline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(readWhole(NAVIGATOR));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(readWhole(NAVIGATOR)));
}
BENCHMARK(LibraryRead_Baseline)->Unit(benchmark::kMicrosecond);

void LibraryRead_Digest(benchmark::State& state) {
  vornis::FileKey key;
  for (auto _ : state) benchmark::DoNotOptimize(vornis::FileKey::of(NAVIGATOR, key));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(key.size));
}
BENCHMARK(LibraryRead_Digest)->Unit(benchmark::kMicrosecond);

// A cache holding its most verdicts, for small files of the scratch folder.
const std::string& fullCache() {
  static const std::string file = [] {
    const std::string path = scratch() + "/full.json";
    vornis::PluginCheckCache cache(path, CHECKER);
    vornis::PluginCheck::Verdict verdict;
    verdict.loadable = true;
    for (std::size_t i = 0; i < vornis::PluginCheckCache::MAX_ENTRIES; ++i) {
      const std::string library = scratch() + "/libPlugin" + std::to_string(i) + ".so";
      std::ofstream(library) << "library " << i;
      verdict.names = {"Plugin" + std::to_string(i)};
      vornis::FileKey key;
      vornis::FileKey::of(library, key);
      cache.store(library, key, verdict);
    }
    cache.save();
    return path;
  }();
  return file;
}

void CacheRead_Baseline(benchmark::State& state) {
  const std::string& file = fullCache();
  for (auto _ : state) benchmark::DoNotOptimize(readWhole(file));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(readWhole(file)));
}
BENCHMARK(CacheRead_Baseline)->Unit(benchmark::kMicrosecond);

void CacheRead_Parse(benchmark::State& state) {
  const std::string& file = fullCache();
  for (auto _ : state) {
    vornis::PluginCheckCache cache(file, CHECKER);
    if (!cache.notices().empty()) state.SkipWithError(cache.notices().front().c_str());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(readWhole(file)));
}
BENCHMARK(CacheRead_Parse)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::system(("rm -rf '" + scratch() + "'").c_str());
  return 0;
}
