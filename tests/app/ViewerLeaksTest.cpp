// The leak check of sanitizer builds sees leaks in code that Qt's event
// dispatch calls: the viewer, run under the leak checker with the project's
// suppressions, fails with a report naming the allocation when an
// interactor leaks 1000 bytes per mouse press, and passes with the same
// interactor without the leak. Only a sanitizer build can tell.
#include <gtest/gtest.h>

#include <QFile>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool LEAK_CHECKED = true;
#elif defined(__has_feature)
constexpr bool LEAK_CHECKED = __has_feature(address_sanitizer);
#else
constexpr bool LEAK_CHECKED = false;
#endif

ViewerResult pressFiveTimes(const char* interactor) {
  QTemporaryDir dir;
  EXPECT_TRUE(QFile::copy(VORNIS_LEAKING_PLUGIN, dir.filePath("libLeakingPlugin.so")));
  QByteArray presses;
  for (int i = 0; i < 5; ++i) presses += "press 400 300\nrelease 400 300\n";
  const QString script = writeFile(dir.path(), "presses.script", presses);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:halt_on_error=1");
  environment.insert("LSAN_OPTIONS",
                     "suppressions=" VORNIS_LSAN_SUPPRESSIONS ":print_suppressions=0");
  environment.insert("XDG_CACHE_HOME", dir.filePath("cache"));
  return runViewer(
      {"--plugins", dir.path(), "--headless", "--interactor", interactor, "--script", script},
      QString(), environment);
}

TEST(ViewerLeaks, LeakInAComponentUnderQtsDispatchIsReported) {
  if (!LEAK_CHECKED) GTEST_SKIP() << "leaks are checked in sanitizer builds only";
  const ViewerResult leaking = pressFiveTimes("LeakingInteractor");
  EXPECT_NE(leaking.exitCode, 0) << leaking.err;
  EXPECT_NE(leaking.err.find("ERROR: LeakSanitizer: detected memory leaks"), std::string::npos)
      << leaking.err;
  // Five presses, five blocks of 1000 bytes, all allocated by the component.
  EXPECT_NE(leaking.err.find("Direct leak of 5000 byte(s) in 5 object(s)"), std::string::npos)
      << leaking.err;
  EXPECT_NE(leaking.err.find("LeakingPlugin.cpp"), std::string::npos) << leaking.err;
}

TEST(ViewerLeaks, TheSameComponentWithoutTheLeakPasses) {
  if (!LEAK_CHECKED) GTEST_SKIP() << "leaks are checked in sanitizer builds only";
  const ViewerResult tidy = pressFiveTimes("TidyInteractor");
  EXPECT_EQ(tidy.exitCode, 0) << tidy.err;
  EXPECT_EQ(tidy.err.find("LeakSanitizer"), std::string::npos) << tidy.err;
}

}  // namespace
