// Plugin loading in the viewer: every library that cannot serve as a plugin is
// reported by file name and reason, and the viewer starts with the others.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include <QFile>
#include <QFileInfo>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

const QString BREVANT_MODULE = QStringLiteral(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so");

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The reason given on err for the library named file (reported with its
// path, "vornis: plugin DIR/FILE: REASON"), or "" when it is not reported.
std::string reportOf(const ViewerResult& result, const std::string& file) {
  const std::string prefix = "vornis: plugin ";
  for (const QString& text : QString::fromStdString(result.err).split('\n')) {
    const std::string line = text.toStdString();
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t at = line.find("/" + file + ": ");
    if (at != std::string::npos) return line.substr(at + file.size() + 3);
  }
  return "";
}

class ViewerPlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(VORNIS_PROBE_PLUGIN, dir.filePath("libProbeInteractor.so")));
    script = writeFile(dir.path(), "state.script", "state\n");
  }
  // A directory holding the good probe plugin and each kind of bad library.
  void addBadLibraries() {
    writeFile(dir.path(), "libEmpty.so", "");
    writeFile(dir.path(), "libTruncated.so", readAll(VORNIS_PROBE_PLUGIN).left(3000));
    writeFile(dir.path(), "libText.so", "this is not a shared library\n");
    ASSERT_TRUE(QFile::copy(VORNIS_NOT_A_PLUGIN, dir.filePath("libNotAPlugin.so")));
    ASSERT_TRUE(QFile::copy(VORNIS_UNRESOLVED_PLUGIN, dir.filePath("libUnresolved.so")));
  }
  std::string interactorOf(const ViewerResult& result) {
    const std::vector<nlohmann::json> states = stateLines(result);
    return states.size() == 1 ? states[0]["interactor"].get<std::string>() : "<no state>";
  }

  QTemporaryDir dir;
  QString script;
};

TEST_F(ViewerPlugins, EachBadLibraryIsReportedByNameAndReason) {
  addBadLibraries();
  const ViewerResult result = runViewer({"--plugins", dir.path(), "--list-plugins"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("ProbeInteractor\tTest\t2.1\n"), std::string::npos) << result.out;
  for (const char* file :
       {"libEmpty.so", "libTruncated.so", "libText.so", "libNotAPlugin.so", "libUnresolved.so"})
    EXPECT_GT(reportOf(result, file).size(), 3u) << file << " in:\n" << result.err;
  EXPECT_NE(reportOf(result, "libUnresolved.so").find("vornisTestMissingFunction"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(reportOf(result, "libProbeInteractor.so"), "");
  EXPECT_EQ(result.err.find("state.script"), std::string::npos) << "only libraries are loaded";
}

TEST_F(ViewerPlugins, ViewerStartsWithTheGoodPluginDespiteBadOnes) {
  addBadLibraries();
  const ViewerResult result =
      runViewer({"--plugins", dir.path(), "--headless", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(interactorOf(result), "ProbeInteractor");
  EXPECT_NE(reportOf(result, "libNotAPlugin.so"), "");
}

// A library built for another major release of the host is refused by the
// plugin check before the viewer loads it, with both releases named; the
// verdict kept in the cache says the same the next time.
TEST_F(ViewerPlugins, APluginBuiltForAnotherMajorReleaseIsRefusedNamingBothReleases) {
  ASSERT_TRUE(QFile::copy(VORNIS_OTHER_RELEASE_PLUGIN, dir.filePath("libOtherRelease.so")));
  const std::string expected =
      std::string("registers \"Other Release\", built for Vornis release ") +
      VORNIS_OTHER_MAJOR_RELEASE + "; this host is release " + VORNIS_HOST_RELEASE;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "checked" : "from the cache");
    const ViewerResult result = runViewer({"--plugins", dir.path(), "--list-plugins"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(reportOf(result, "libOtherRelease.so"), expected) << result.err;
    EXPECT_EQ(result.out.find("Other Release"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("ProbeInteractor\tTest\t2.1\n"), std::string::npos) << result.out;
  }
}

TEST_F(ViewerPlugins, MissingDirectoryIsReportedAndThePanZoomNavigatorServes) {
  const QString missing = dir.filePath("no/such/folder");
  const ViewerResult result = runViewer({"--plugins", missing, "--headless", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find(missing.toStdString()), std::string::npos) << result.err;
  EXPECT_EQ(interactorOf(result), "MousePanNZoomNavigator");
}

TEST_F(ViewerPlugins, HighestPriorityCompatibleInteractorIsActivatedUnlessOneIsNamed) {
  const bool withNavigator = QFileInfo::exists(BREVANT_MODULE);
  if (withNavigator) {
    ASSERT_TRUE(QFile::copy(BREVANT_MODULE, dir.filePath("libBrevantInteractor.so")));
  }
  // The probe's priority 5 beats the navigator's 0.
  EXPECT_EQ(interactorOf(runViewer({"--plugins", dir.path(), "--headless", "--script", script})),
            "ProbeInteractor");
  const std::vector<std::string> named = {"MousePanNZoomNavigator", "ProbeInteractor"};
  for (const std::string& name : named) {
    const ViewerResult result = runViewer({"--plugins", dir.path(), "--headless", "--interactor",
                                           QString::fromStdString(name), "--script", script});
    EXPECT_EQ(interactorOf(result), name) << result.err;
  }
  if (!withNavigator) GTEST_SKIP() << "the navigator plugin is not built";
  const ViewerResult brevant = runViewer({"--plugins", dir.path(), "--headless", "--interactor",
                                          "BrevantInteractor", "--script", script});
  EXPECT_EQ(interactorOf(brevant), "BrevantInteractor") << brevant.err;
}

TEST(ViewerDefaultPlugins, BuildTreeNavigatorIsActivatedOnTheSample) {
  if (!QFileInfo::exists(BREVANT_MODULE)) GTEST_SKIP() << "the navigator plugin is not built";
  QTemporaryDir dir;
  const QString script = writeFile(dir.path(), "state.script", "state\n");
  const ViewerResult result = runViewer({"--headless", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 1u) << result.out;
  EXPECT_EQ(states[0]["interactor"], "BrevantInteractor");
}

// ---- Hostile plugins beside the real navigator ----

const QString HOSTILE_DIR = QStringLiteral(VORNIS_HOSTILE_PLUGIN_DIR);
const char* const WALK = "click Chordates\nclick Birds\nstate\n";

// The labels the navigator shows with Birds at the centre.
const std::vector<std::string> BIRDS_CHILDREN = {"Raptors",  "Songbirds", "Waterfowl",
                                                 "Seabirds", "Parrots",   "Ratites"};

// A plugin folder, its own check cache and a short time limit for the checks.
class HostilePlugins : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(BREVANT_MODULE)) GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid() && cache.isValid());
    plugins = dir.filePath("plugins");
    ASSERT_TRUE(QDir().mkpath(plugins));
    ASSERT_TRUE(QFile::copy(BREVANT_MODULE, plugins + "/libBrevantInteractor.so"));
    script = writeFile(dir.path(), "walk.script", WALK);
    environment.insert("XDG_CACHE_HOME", cache.path());
    environment.insert("VORNIS_PLUGIN_CHECK_SECONDS", "3");
  }
  void addHostile(const QString& kind) {
    ASSERT_TRUE(QFile::copy(HOSTILE_DIR + "/libHostile" + kind + ".so",
                            plugins + "/libHostile" + kind + ".so"));
  }
  ViewerResult run(QStringList extra = {}) {
    return runViewer(
        QStringList{"--plugins", plugins, "--headless"} + extra + QStringList{"--script", script},
        QString(), environment);
  }
  QString cacheFile() const { return cache.filePath("vornis/plugin-checks.json"); }

  QTemporaryDir dir, cache;
  QString plugins, script;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

void expectTheWalkWithTheNavigator(const ViewerResult& result) {
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 1u) << result.out << result.err;
  EXPECT_EQ(states[0]["interactor"], "BrevantInteractor");
  EXPECT_EQ(states[0]["labels"].get<std::vector<std::string>>(), BIRDS_CHILDREN) << result.out;
}

// Each hostile library beside the real navigator: the viewer starts,
// reports the library by file and reason, and walks the sample.
TEST_F(HostilePlugins, EachIsReportedAndTheNavigatorWalksTheSample) {
  struct Case {
    const char* kind;
    std::vector<const char*> reasonContains;
  };
  // The child dies by the signal in sanitizer builds too.
  const char* crash = "crashes while loading (SIGSEGV)";
  const Case cases[] = {
      {"ThrowingInitialiser", {"throws an exception while loading: hostile initialiser"}},
      {"AbortingInitialiser", {"aborts while loading (SIGABRT)"}},
      {"ExitingInitialiser", {"ends the process while loading (exit status 3)"}},
      {"LoopingInitialiser", {"hangs while loading (stopped after 3 s)"}},
      {"CrashingInitialiser", {crash}},
      {"ThrowingCompatible", {"HostileThrowingCompatible", "throws in isCompatible"}},
      {"ThrowingConstruct", {"HostileThrowingConstruct", "throws in construct: hostile construct"}},
      {"FakeNavigator",
       {"registers \"BrevantInteractor\", a name already taken by", "libBrevantInteractor.so"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::string file = std::string("libHostile") + c.kind + ".so";
    addHostile(c.kind);
    const ViewerResult result = run();
    expectTheWalkWithTheNavigator(result);
    const std::string reason = reportOf(result, file);
    for (const char* part : c.reasonContains)
      EXPECT_NE(reason.find(part), std::string::npos) << file << ": " << result.err;
    ASSERT_TRUE(QFile::remove(plugins + "/" + QString::fromStdString(file)));
  }
}

// An interactor whose construct throws only on a real view passes the check;
// the viewer's guard reports it when it is asked for, and ends with an error,
// not a crash. Without it asked for, the navigator serves.
TEST_F(HostilePlugins, ThrowingConstructOnTheViewIsReportedWhenChosen) {
  addHostile("ThrowingConstructOnAView");
  expectTheWalkWithTheNavigator(run());
  const ViewerResult chosen = run({"--interactor", "HostileThrowingConstructOnAView"});
  EXPECT_EQ(chosen.exitCode, 2) << chosen.err;
  EXPECT_NE(chosen.err.find("vornis: interactor HostileThrowingConstructOnAView: "
                            "its creation or construct throws: hostile construct on a view"),
            std::string::npos)
      << chosen.err;
}

// An event filter that throws is caught at the host's dispatch: the viewer
// reports it, goes on with the host's navigator and ends the walk normally.
// Beside the real navigator, not asked for, it changes nothing.
TEST_F(HostilePlugins, ThrowingEventFilterStopsOnlyItsInteractor) {
  addHostile("ThrowingEventFilter");
  expectTheWalkWithTheNavigator(run());
  const ViewerResult chosen = run({"--interactor", "HostileThrowingEventFilter"});
  ASSERT_EQ(chosen.exitCode, 0) << chosen.err;
  EXPECT_NE(chosen.err.find("vornis: interactor \"HostileThrowingEventFilter\" stopped: "
                            "eventFilter threw: hostile event filter"),
            std::string::npos)
      << chosen.err;
  const std::vector<nlohmann::json> states = stateLines(chosen);
  ASSERT_EQ(states.size(), 1u) << chosen.out;
  EXPECT_EQ(states[0]["interactor"], "MousePanNZoomNavigator");
}

// A verdict is kept by file identity: the second start does not try the
// library again (the cached reason is what it reports), a changed file is
// tried anew, and a corrupt or unwritable cache changes nothing but speed.
TEST_F(HostilePlugins, VerdictsAreCachedByFileIdentity) {
  addHostile("AbortingInitialiser");
  const std::string file = "libHostileAbortingInitialiser.so";
  ASSERT_NE(reportOf(run(), file).find("aborts"), std::string::npos);
  QFile stored(cacheFile());
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << cacheFile().toStdString();
  QByteArray text = stored.readAll();
  stored.close();
  ASSERT_TRUE(text.contains("aborts while loading (SIGABRT)")) << text.toStdString();
  writeFile(cache.path(), "vornis/plugin-checks.json",
            text.replace("aborts while loading (SIGABRT)", "remembered verdict"));
  EXPECT_EQ(reportOf(run(), file), "remembered verdict");

  // A new modification time is a new file.
  const std::string library = (plugins + "/" + QString::fromStdString(file)).toStdString();
  struct stat status;
  ASSERT_EQ(stat(library.c_str(), &status), 0);
  struct timespec times[2] = {status.st_atim, status.st_mtim};
  times[1].tv_sec -= 10;
  ASSERT_EQ(utimensat(AT_FDCWD, library.c_str(), times, 0), 0);
  EXPECT_EQ(reportOf(run(), file), "aborts while loading (SIGABRT)");

  for (const QByteArray& corrupt : {QByteArray("{\"format\": 1, \"libr"), QByteArray("[]")}) {
    writeFile(cache.path(), "vornis/plugin-checks.json", corrupt);
    const ViewerResult result = run();
    expectTheWalkWithTheNavigator(result);
    EXPECT_EQ(reportOf(result, file), "aborts while loading (SIGABRT)");
  }
  // A cache folder that cannot be made: a plain file stands in its way.
  writeFile(dir.path(), "not-a-folder", "x");
  environment.insert("XDG_CACHE_HOME", dir.filePath("not-a-folder"));
  const ViewerResult unwritable = run();
  expectTheWalkWithTheNavigator(unwritable);
  EXPECT_EQ(reportOf(unwritable, file), "aborts while loading (SIGABRT)");
  EXPECT_NE(unwritable.err.find("vornis: the plugin check cache " +
                                dir.filePath("not-a-folder").toStdString() +
                                "/vornis/plugin-checks.json cannot be written: Not a directory; "
                                "the verdicts are not kept\n"),
            std::string::npos)
      << unwritable.err;
}

// A library whose verdict is cached, then rewritten in place by a crashing
// one with its size, inode and times kept (dd conv=notrunc, touch -r): the
// verdict no longer holds, the library is checked again and refused, and the
// viewer walks the sample.
TEST_F(HostilePlugins, ALibraryRewrittenInPlaceWithItsStampKeptIsCheckedAgain) {
  const QString swapped = plugins + "/libSwapped.so";
  ASSERT_TRUE(QFile::copy(HOSTILE_DIR + "/libHostileThrowingEventFilter.so", swapped));
  const ViewerResult first = run();
  expectTheWalkWithTheNavigator(first);
  ASSERT_EQ(reportOf(first, "libSwapped.so"), "") << "it passes the check";

  const QByteArray crashing = readAll(HOSTILE_DIR + "/libHostileAbortingInitialiser.so");
  struct stat before;
  ASSERT_EQ(stat(swapped.toLocal8Bit().constData(), &before), 0);
  ASSERT_LT(crashing.size(), before.st_size);
  {
    QFile file(swapped);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));  // no truncation
    ASSERT_EQ(file.write(crashing), crashing.size());
  }
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, swapped.toLocal8Bit().constData(), times, 0), 0);
  struct stat after;
  ASSERT_EQ(stat(swapped.toLocal8Bit().constData(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  const ViewerResult second = run();
  expectTheWalkWithTheNavigator(second);
  EXPECT_EQ(reportOf(second, "libSwapped.so"), "aborts while loading (SIGABRT)") << second.err;
}

// The offset of the section headers in a 64-bit ELF file.
quint64 sectionHeadersAt(const QByteArray& elf) {
  quint64 offset = 0;
  if (elf.size() >= 0x30) std::memcpy(&offset, elf.constData() + 0x28, sizeof offset);
  return offset;
}

// Copies of this build's navigator cut short at several places, one at a
// time beside the real one (named so that it loads first): each is refused
// as a truncated file, also where every loadable segment lies before the
// cut (a sanitizer build's navigator cut at half, or any library cut within
// its section headers); the real navigator walks the sample.
TEST_F(HostilePlugins, ALibraryCutShortAnywhereIsRefused) {
  const QByteArray whole = readAll(BREVANT_MODULE);
  const quint64 sections = sectionHeadersAt(whole);
  ASSERT_GT(sections, 0u);
  ASSERT_LT(sections, static_cast<quint64>(whole.size()));
  struct Cut {
    const char* where;
    qint64 bytes;
  };
  const Cut cuts[] = {
      {"at a quarter", whole.size() / 4},
      {"at half", whole.size() / 2},
      {"at three quarters", whole.size() * 3 / 4},
      {"where the section headers start", static_cast<qint64>(sections)},
      {"within the section headers",
       static_cast<qint64>(sections) + (whole.size() - static_cast<qint64>(sections)) / 2},
      {"by one byte", whole.size() - 1},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.where);
    writeFile(plugins, "libACut.so", whole.left(cut.bytes));
    const ViewerResult result = run();
    expectTheWalkWithTheNavigator(result);
    EXPECT_EQ(reportOf(result, "libACut.so").rfind("truncated file: ", 0), 0u) << result.err;
  }
}

// A FIFO where the check's cache belongs: the viewer neither blocks on it
// nor replaces it; it says so on one line and walks the sample.
TEST_F(HostilePlugins, AFifoInTheCachesPlaceIsReportedAndLeftAlone) {
  ASSERT_TRUE(QDir().mkpath(cache.filePath("vornis")));
  ASSERT_EQ(mkfifo(cacheFile().toLocal8Bit().constData(), 0600), 0);
  const ViewerResult result = runViewer({"--plugins", plugins, "--headless", "--script", script},
                                        QString(), environment, 60000);
  expectTheWalkWithTheNavigator(result);
  EXPECT_NE(result.err.find("vornis: the plugin check cache " + cacheFile().toStdString() +
                            " is a FIFO, not a regular file; it is left alone and no verdict "
                            "is kept\n"),
            std::string::npos)
      << result.err;
  struct stat status;
  ASSERT_EQ(lstat(cacheFile().toLocal8Bit().constData(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// The peak memory of one run of the viewer, in KiB, and its exit status,
// with XDG_CACHE_HOME set to cacheHome.
struct Peak {
  long kilobytes = -1;
  int status = -1;
};
Peak peakOfRun(const QStringList& arguments, const QString& cacheHome) {
  std::vector<std::string> words = {viewerPath().toStdString()};
  for (const QString& argument : arguments) words.push_back(argument.toStdString());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable)
    if (std::strncmp(*variable, "XDG_CACHE_HOME=", 15) != 0) variables.emplace_back(*variable);
  variables.push_back("XDG_CACHE_HOME=" + cacheHome.toStdString());
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Peak peak;
  pid_t pid;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return peak;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return peak;
  peak.kilobytes = usage.ru_maxrss;
  peak.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return peak;
}

// A cache of 300,000 verdicts (written by an earlier version, whose reader
// took seconds and gigabytes for millions) costs the start no memory: it is
// refused by its size before it is read, said so and replaced.
TEST_F(HostilePlugins, AHugeCacheCostsTheStartNoMemory) {
  const QString small = cache.filePath("small"), huge = cache.filePath("huge");
  ASSERT_TRUE(QDir().mkpath(small + "/vornis") && QDir().mkpath(huge + "/vornis"));
  QByteArray text = "{\"format\": 1, \"checker\": \"1:2:3\", \"libraries\": {\n";
  for (int i = 0; i < 300000; ++i)
    text += "\"/opt/plugins/lib" + QByteArray::number(i) +
            ".so\": {\"identity\": \"26160:1700000000.123456789:" + QByteArray::number(i) +
            "\", \"loadable\": true, \"names\": [\"Plugin" + QByteArray::number(i) +
            "\"], \"reason\": \"\"},\n";
  text +=
      "\"/opt/last.so\": {\"identity\": \"\", \"loadable\": false, \"names\": [], "
      "\"reason\": \"\"}}}\n";
  writeFile(huge, "vornis/plugin-checks.json", text);
  const QStringList arguments = {"--plugins", plugins, "--headless", "--script", script};
  // Both start with no usable verdict, so that both runs do the same checks.
  const Peak withSmall = peakOfRun(arguments, small);
  ASSERT_EQ(withSmall.status, 0);
  const Peak withHuge = peakOfRun(arguments, huge);
  ASSERT_EQ(withHuge.status, 0);
  writeFile(huge, "vornis/plugin-checks.json", text);
  QProcessEnvironment hugeEnvironment = environment;
  hugeEnvironment.insert("XDG_CACHE_HOME", huge);
  const ViewerResult replaced = runViewer(arguments, QString(), hugeEnvironment);
  expectTheWalkWithTheNavigator(replaced);
  EXPECT_NE(replaced.err.find("vornis: the plugin check cache " + huge.toStdString() +
                              "/vornis/plugin-checks.json has " + std::to_string(text.size()) +
                              " bytes, more than a cache of 256 verdicts holds; it is replaced"),
            std::string::npos)
      << replaced.err;
  EXPECT_LT(QFileInfo(huge + "/vornis/plugin-checks.json").size(), 100000);
  // The text alone is 40 MB; parsing it whole took several times that.
  EXPECT_LT(withHuge.kilobytes - withSmall.kilobytes, 16 * 1024)
      << withSmall.kilobytes << " KiB with a small cache, " << withHuge.kilobytes
      << " KiB with the huge one";
}

// ---- Interactor names ----

TEST_F(ViewerPlugins, UnknownInteractorListsTheValidNames) {
  const ViewerResult result = runViewer(
      {"--plugins", dir.path(), "--headless", "--interactor", "Nobody", "--script", script});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("no interactor named \"Nobody\"; the interactors are: "
                            "MousePanNZoomNavigator, ProbeInteractor"),
            std::string::npos)
      << result.err;
}

TEST_F(ViewerPlugins, TheHostsNavigatorIsListedAndAFolderWithoutInteractorSaysSo) {
  const ViewerResult listed = runViewer({"--plugins", dir.path(), "--list-plugins"});
  EXPECT_NE(listed.out.find("MousePanNZoomNavigator\tNavigation\t1.0\n"), std::string::npos)
      << listed.out;
  EXPECT_EQ(listed.err.find("holds no interactor"), std::string::npos) << listed.err;

  QTemporaryDir empty;
  ASSERT_TRUE(QFile::copy(VORNIS_NOT_A_PLUGIN, empty.filePath("libNotAPlugin.so")));
  const ViewerResult result =
      runViewer({"--plugins", empty.path(), "--headless", "--script", script});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.err.find("vornis: the plugin folder " + empty.path().toStdString() +
                            " holds no interactor"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(interactorOf(result), "MousePanNZoomNavigator");
}

}  // namespace
