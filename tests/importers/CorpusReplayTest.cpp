// Replays the committed fuzz corpus through every importer, without
// libFuzzer: each input must give a tree or an error, never a crash.
#include <dirent.h>
#include <gtest/gtest.h>

#include <vornis/internal/TreeImporter.h>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "FolderScript.h"
#include "FuzzCheck.h"
#include "FuzzJoin.h"
#include "TestFiles.h"

using namespace vornis;

namespace {

using vornis::testsupport::contentOf;

// Each registered folder name becomes one test that lists that folder's files, reads each into
// memory and lets the format value pick the driver for its bytes. Text formats share one driver,
// while folder input is first turned into a real path by a script object, then imported and
// checked here. A folder that cannot be opened yields an empty list, which the test treats as a
// failure.
std::vector<std::string> corpusFiles(const std::string& format) {
  std::string folder = std::string(VORNIS_FUZZ_CORPUS) + "/" + format;
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') files.push_back(folder + "/" + entry->d_name);
    closedir(dir);
  }
  // readdir promises no order, so sorting keeps the replay order the same from run to run.
  std::sort(files.begin(), files.end());
  return files;
}

struct Corpus {
  const char* folder;
  TreeFormat format;  // UNKNOWN: the attribute table's join; JSON: the zstd decoder
};

class CorpusReplay : public ::testing::TestWithParam<Corpus> {};

TEST_P(CorpusReplay, EveryInputGivesATreeOrAnError) {
  std::vector<std::string> files = corpusFiles(GetParam().folder);
  // Without this check a missing or empty corpus folder would pass, since the loop would run zero
  // times.
  ASSERT_FALSE(files.empty()) << "no corpus for " << GetParam().folder;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    std::string bytes = contentOf(file);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (GetParam().format == TreeFormat::UNKNOWN) {
      fuzzJoin(data, bytes.size());
    } else if (GetParam().format == TreeFormat::JSON) {
      fuzzZstd(data, bytes.size());
    } else if (GetParam().format == TreeFormat::FOLDER) {
      FolderScript script(data, bytes.size());
      ImportResult result = importFolder(script.path());
      checkImport(result, script.path());
      // The graph is the caller's to free; after a failed import the pointer may be null, which
      // delete accepts.
      delete result.graph;
    } else {
      fuzzTextImport(data, bytes.size(), GetParam().format);
    }
  }
}

// The folder string also becomes the test name, so each must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Importers, CorpusReplay,
    ::testing::Values(Corpus{"json_nested", TreeFormat::JSON_NESTED},
                      Corpus{"json_table", TreeFormat::JSON_TABLE}, Corpus{"csv", TreeFormat::CSV},
                      Corpus{"tsv", TreeFormat::TSV}, Corpus{"newick", TreeFormat::NEWICK},
                      Corpus{"nexus", TreeFormat::NEXUS}, Corpus{"phyloxml", TreeFormat::PHYLOXML},
                      Corpus{"folder", TreeFormat::FOLDER}, Corpus{"ncdu", TreeFormat::NCDU},
                      Corpus{"paths", TreeFormat::PATHS}, Corpus{"attributes", TreeFormat::UNKNOWN},
                      Corpus{"zstd", TreeFormat::JSON}),
    [](const auto& info) { return std::string(info.param.folder); });

}  // namespace
