// The plugin check's child process on its own (the viewer's loader refuses
// some of these files before any child sees them): what it finds, and that
// a child killed by a signal is reported by the signal's name, in a
// sanitizer build as in any other.
#include <gtest/gtest.h>

#include <vornis/internal/PluginCheck.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TestFiles.h"

using vornis::PluginCheck;

namespace {

using vornis::testsupport::contentOf;

std::string hostile(const std::string& kind) {
  return std::string(VORNIS_HOSTILE_PLUGIN_DIR) + "/libHostile" + kind + ".so";
}

TEST(PluginCheckChild, ReportsWhatEachLibraryDoesByItsSignal) {
  char pattern[] = "/tmp/vornis-child-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string dir = pattern;
  // The data table cut in the middle of its data: the loader maps it without
  // complaint, and its second half is not in the file.
  const std::string table = contentOf(VORNIS_DATA_TABLE_LIBRARY);
  ASSERT_GT(table.size(), 200000u);
  const std::string cut = dir + "/libcut.so";
  std::ofstream(cut, std::ios::binary) << table.substr(0, table.size() / 2);

  struct Case {
    std::string library;
    bool loadable;
    std::string reason;
  };
  const Case cases[] = {
      {VORNIS_DATA_TABLE_LIBRARY, true, ""},
      {cut, false, "is cut short: its loaded segments reach past the end of the file (SIGBUS)"},
      {hostile("CrashingInitialiser"), false, "crashes while loading (SIGSEGV)"},
      {hostile("AbortingInitialiser"), false, "aborts while loading (SIGABRT)"},
      {hostile("ExitingInitialiser"), false, "ends the process while loading (exit status 3)"},
      {VORNIS_OTHER_RELEASE_PLUGIN, false,
       std::string("registers \"Other Release\", built for Vornis release ") +
           VORNIS_OTHER_MAJOR_RELEASE + "; this host is release " + VORNIS_HOST_RELEASE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    const PluginCheck::Verdict verdict = PluginCheck::run(VORNIS_PLUGIN_CHECKER, c.library, 20);
    EXPECT_EQ(verdict.loadable, c.loadable) << verdict.reason;
    EXPECT_EQ(verdict.reason, c.reason);
    EXPECT_TRUE(verdict.lasting);
  }
  std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
