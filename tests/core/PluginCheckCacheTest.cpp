// The plugin check's cache, through the loader: which changes of a library
// make it checked again, what stands in the cache's place, and how a large,
// corrupt or planted cache is handled. A shell script stands in for the
// checker: it logs each library it is asked about and refuses it, so nothing
// is loaded into this process and each verdict is cached.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <vornis/internal/PluginLoader.h>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"

using vornis::PluginLoader;

namespace {

using vornis::testsupport::contentOf;
using vornis::testsupport::writeText;

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string testPlugin(const std::string& name) {
  return std::string(VORNIS_TEST_PLUGIN_DIR) + "/libvornis_test_plugin_" + name + ".so";
}

class PluginCheckCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vornis-cache-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
    plugins = root + "/plugins";
    cacheFolder = root + "/cache/vornis";
    cacheFile = cacheFolder + "/plugin-checks.json";
    log = root + "/checked.log";
    checker = root + "/checker";
    ASSERT_EQ(std::system(("mkdir -p '" + plugins + "' '" + cacheFolder + "'").c_str()), 0);
    writeText(checker,
              "#!/bin/sh\necho \"$1\" >> '" + log +
                  "'\nprintf 'loading\\nerror refused by the test checker\\ndone\\n' >&3\n");
    chmod(checker.c_str(), 0755);
    library = plugins + "/libone.so";
    copy(testPlugin("empty"), library);
  }
  void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }

  static void copy(const std::string& from, const std::string& to) {
    ASSERT_EQ(std::system(("cp '" + from + "' '" + to + "'").c_str()), 0);
  }
  // One start: the libraries the checker was asked about, and the notices.
  std::vector<std::string> start(std::vector<std::string>* notices = nullptr) {
    unlink(log.c_str());
    PluginLoader loader;
    loader.checkFirst(checker, 10, cacheFile);
    loader.loadPluginsFromDir(plugins);
    for (const PluginLoader::Failure& failure : loader.failures())
      EXPECT_EQ(failure.reason, "refused by the test checker") << failure.file;
    if (notices) *notices = loader.notices();
    return linesOf(contentOf(log));
  }

  std::string root, plugins, cacheFolder, cacheFile, log, checker, library;
};

void restoreTimes(const std::string& path, const struct stat& before) {
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// What happens to a library between two starts, and whether the second
// start checks it again. Only other bytes (or another size or time, the
// pre-check) make it checked again; a rewrite in place with size, inode and
// times restored does, a copy of the same bytes does not.
TEST_F(PluginCheckCacheTest, OnlyOtherBytesMakeALibraryCheckedAgain) {
  struct Case {
    const char* change;
    void (*apply)(const std::string& library);
    bool checkedAgain;
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, false},
      {"rewritten in place, same size and times (dd conv=notrunc, touch -r)",
       [](const std::string& path) {
         struct stat before;
         ASSERT_EQ(stat(path.c_str(), &before), 0);
         const int fd = open(path.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(pwrite(fd, "\x01\x02\x03\x04", 4, before.st_size / 2), 4);
         close(fd);
         restoreTimes(path, before);
         struct stat after;
         ASSERT_EQ(stat(path.c_str(), &after), 0);
         ASSERT_EQ(after.st_size, before.st_size);
         ASSERT_EQ(after.st_ino, before.st_ino);
         ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
       },
       true},
      {"only its time changed",
       [](const std::string& path) {
         struct stat before;
         ASSERT_EQ(stat(path.c_str(), &before), 0);
         before.st_mtim.tv_sec -= 100;
         restoreTimes(path, before);
       },
       true},
      {"replaced by a copy of the same bytes and times (another inode)",
       [](const std::string& path) {
         struct stat before;
         ASSERT_EQ(stat(path.c_str(), &before), 0);
         ASSERT_EQ(std::system(("cp '" + path + "' '" + path + ".new' && mv '" + path + ".new' '" +
                                path + "'")
                                   .c_str()),
                   0);
         restoreTimes(path, before);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    copy(testPlugin("empty"), library);
    start();
    c.apply(library);
    const std::vector<std::string> checked = start();
    EXPECT_EQ(checked.size(), c.checkedAgain ? 1u : 0u);
    // After the second start the verdict holds again.
    EXPECT_TRUE(start().empty());
  }
}

// What may stand in the cache's place, what the loader says of it on one
// line, and what is left there: nothing that is not a regular file is
// opened (a FIFO would block the start), a link is not followed (its
// target is untouched) but replaced.
TEST_F(PluginCheckCacheTest, WhatStandsInTheCachesPlaceIsReportedAndNeverFollowedOrBlockedOn) {
  const std::string outside = root + "/outside.txt";
  struct Case {
    const char* what;
    void (*make)(const std::string& cache, const std::string& outside);
    const char* notice;  // after the cache's path
    bool replacedByACache;
  };
  std::vector<Case> cases = {
      {"a FIFO", [](const std::string& cache, const std::string&) { mkfifo(cache.c_str(), 0600); },
       "is a FIFO, not a regular file; it is left alone and no verdict is kept", false},
      {"a folder", [](const std::string& cache, const std::string&) { mkdir(cache.c_str(), 0700); },
       "is a folder, not a regular file; it is left alone and no verdict is kept", false},
      {"a link to another file",
       [](const std::string& cache, const std::string& outside) {
         symlink(outside.c_str(), cache.c_str());
       },
       "is a symbolic link, which is not followed; it is replaced", true},
      {"a link to a FIFO",
       [](const std::string& cache, const std::string& outside) {
         unlink(outside.c_str());
         mkfifo(outside.c_str(), 0600);
         symlink(outside.c_str(), cache.c_str());
       },
       "is a symbolic link, which is not followed; it is replaced", true},
  };
  // Making a device takes the superuser.
  if (geteuid() == 0)
    cases.push_back({"a device",
                     [](const std::string& cache, const std::string&) {
                       mknod(cache.c_str(), S_IFCHR | 0600, makedev(1, 3));  // like /dev/null
                     },
                     "is a device, not a regular file; it is left alone and no verdict is kept",
                     false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::system(("rm -rf '" + cacheFile + "' '" + outside + "'").c_str());
    writeText(outside, "precious");
    c.make(cacheFile, outside);
    struct stat before;
    ASSERT_EQ(lstat(cacheFile.c_str(), &before), 0);
    std::vector<std::string> notices;
    EXPECT_EQ(start(&notices).size(), 1u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "the plugin check cache " + cacheFile + " " + c.notice);
    struct stat after;
    ASSERT_EQ(lstat(cacheFile.c_str(), &after), 0);
    if (c.replacedByACache) {
      EXPECT_TRUE(S_ISREG(after.st_mode));
      EXPECT_TRUE(start(&notices).empty()) << "the new cache serves";
      EXPECT_TRUE(notices.empty());
    } else {
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino, before.st_ino);
    }
    struct stat outsideStatus;
    ASSERT_EQ(lstat(outside.c_str(), &outsideStatus), 0);
    if (S_ISREG(outsideStatus.st_mode)) {
      EXPECT_EQ(contentOf(outside), "precious");
    }
  }
}

// Links planted at the names an earlier version wrote the cache through
// (the cache's name, the process id, ".tmp") and at the usual temporary
// names lead nowhere: the cache is written through an unpredictable name,
// and the folder holds the cache alone afterwards.
TEST_F(PluginCheckCacheTest, PlantedLinksBesideTheCacheAreNotFollowed) {
  const std::string outside = root + "/outside.txt";
  writeText(outside, "precious");
  const std::vector<std::string> planted = {cacheFile + "." + std::to_string(getpid()) + ".tmp",
                                            cacheFile + ".tmp", cacheFile + "~",
                                            cacheFile + ".new"};
  for (const std::string& name : planted) ASSERT_EQ(symlink(outside.c_str(), name.c_str()), 0);
  ASSERT_EQ(start().size(), 1u);
  EXPECT_EQ(contentOf(outside), "precious");
  std::set<std::string> entries;
  DIR* dir = opendir(cacheFolder.c_str());
  ASSERT_NE(dir, nullptr);
  while (dirent* entry = readdir(dir)) entries.insert(entry->d_name);
  closedir(dir);
  EXPECT_EQ(entries.size(), 2 + 1 + planted.size()) << "., .., the cache and the links";
  EXPECT_TRUE(start().empty()) << "the cache was written";
}

// A cache that is corrupt, empty or too large is replaced with one line
// saying so; one written by an earlier version silently. Each then serves.
TEST_F(PluginCheckCacheTest, CorruptOrOversizeCachesAreReplacedWithOneLine) {
  struct Case {
    const char* what;
    std::string content;
    const char* notice;  // "" for none
  };
  const std::string prefix = "the plugin check cache " + cacheFile + " ";
  const Case cases[] = {
      {"cut short", "{\"format\":2,\"checker\":{\"si", "is corrupt at line 1; it is replaced"},
      {"an array", "[]\n", "is corrupt at line 1; it is replaced"},
      {"binary",
       std::string("\x7f"
                   "ELF\0\0\0\x01\xff",
                   9),
       "is corrupt at line 1; it is replaced"},
      {"empty", "", "is empty; it is replaced"},
      {"more than its bound", std::string(5 << 20, ' '),
       "has 5242880 bytes, more than a cache of 256 verdicts holds; it is replaced"},
      {"an earlier version's",
       "{\n \"checker\": \"1:2:3\",\n \"format\": 1,\n \"libraries\": {}\n}\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeText(cacheFile, c.content);
    std::vector<std::string> notices;
    EXPECT_EQ(start(&notices).size(), 1u);
    if (*c.notice) {
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0], prefix + c.notice);
    } else {
      EXPECT_TRUE(notices.empty()) << notices[0];
    }
    EXPECT_TRUE(start(&notices).empty()) << "the replacement serves";
    EXPECT_TRUE(notices.empty());
  }
}

// A cache with more verdicts than it keeps (written by another program, or
// by hand) keeps the newest ones, says so once, and is written back bounded.
TEST_F(PluginCheckCacheTest, ACacheKeepsItsNewestVerdictsOnly) {
  ASSERT_EQ(start().size(), 1u);
  std::vector<std::string> lines = linesOf(contentOf(cacheFile));
  ASSERT_EQ(lines.size(), 2u) << "a header and one verdict";
  nlohmann::json verdict = nlohmann::json::parse(lines[1]);
  const int extra = 400;
  std::string text = lines[0] + "\n";
  // Libraries that exist (the entries of vanished ones are dropped anyway),
  // the later the newer.
  for (int i = 0; i < extra; ++i) {
    const std::string path = plugins + "/other" + std::to_string(i) + ".txt";
    writeText(path, "x");
    verdict["library"] = path;
    verdict["checked"] = 1000 + i;
    text += verdict.dump() + "\n";
  }
  verdict["library"] = library;
  verdict["checked"] = 1000 + extra;  // the newest of all
  text += verdict.dump() + "\n";
  writeText(cacheFile, text);

  std::vector<std::string> notices;
  EXPECT_TRUE(start(&notices).empty()) << "the newest verdict is kept and serves";
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], "the plugin check cache " + cacheFile + " holds " +
                            std::to_string(extra + 1) +
                            " verdicts, more than 256; the newest are kept");
  lines = linesOf(contentOf(cacheFile));
  ASSERT_EQ(lines.size(), 1u + 256u);
  std::set<long long> kept;
  for (std::size_t i = 1; i < lines.size(); ++i)
    kept.insert(nlohmann::json::parse(lines[i])["checked"].get<long long>());
  EXPECT_EQ(*kept.begin(), 1000 + extra + 1 - 256) << "the oldest ones went";
  EXPECT_TRUE(start(&notices).empty());
  EXPECT_TRUE(notices.empty());
}

}  // namespace
