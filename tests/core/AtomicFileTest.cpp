// Replacing a file whole: what each kind of target becomes, what is left
// beside it, and what a failed or abandoned write leaves.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/internal/AtomicFile.h>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "TestFiles.h"

using vornis::AtomicFile;

namespace {

using vornis::testsupport::contentOf;
using vornis::testsupport::writeText;

std::set<std::string> entriesOf(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.insert(entry->d_name);
    closedir(dir);
  }
  return names;
}

mode_t modeOf(const std::string& path, bool follow = false) {
  struct stat status {};
  (follow ? stat : lstat)(path.c_str(), &status);
  return status.st_mode;
}

bool replace(const std::string& path, const std::string& text, std::string& reason) {
  AtomicFile file(path);
  return file.open(reason) && file.write(text.data(), text.size(), reason) && file.commit(reason);
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vornis-atomic-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    outside = dir + "-outside";
    writeText(outside, "precious");
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "' '" + outside + "'").c_str()); }
  std::string dir, outside;
};

// Each kind of target: what stands at its name afterwards and what reason a
// refusal gives. Nothing else is left in the folder, and the file a link
// pointed to is untouched.
TEST_F(AtomicFileTest, EachKindOfTargetIsReplacedOrLeftAlone) {
  const mode_t umaskNow = umask(022);
  umask(umaskNow);
  struct Case {
    const char* name;
    void (*make)(const std::string& path, const std::string& outside);
    bool replaced;
    const char* reason;
    mode_t mode;  // of the new file, when replaced
  };
  const Case cases[] = {
      {"new.png", [](const std::string&, const std::string&) {}, true, "", 0666 & ~umaskNow},
      {"old.png",
       [](const std::string& path, const std::string&) {
         writeText(path, "old picture");
         chmod(path.c_str(), 0640);
       },
       true, "", 0640},
      {"link.png",
       [](const std::string& path, const std::string& outside) {
         ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
       },
       true, "", 0666 & ~umaskNow},
      {"dangling.png",
       [](const std::string& path, const std::string&) {
         ASSERT_EQ(symlink("/nonexistent/target", path.c_str()), 0);
       },
       true, "", 0666 & ~umaskNow},
      {"fifo.png",
       [](const std::string& path, const std::string&) {
         ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
       },
       false, "a FIFO, not a regular file; left alone", 0},
      {"folder.png",
       [](const std::string& path, const std::string&) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); },
       false, "a folder, not a regular file; left alone", 0},
      {"missing/folder.png", [](const std::string&, const std::string&) {}, false,
       "cannot write: No such file or directory", 0},
  };
  std::set<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir + "/" + c.name;
    c.make(path, outside);
    const mode_t before = modeOf(path);
    std::string reason;
    EXPECT_EQ(replace(path, "new picture", reason), c.replaced) << reason;
    if (c.replaced) {
      EXPECT_TRUE(S_ISREG(modeOf(path))) << "a link is replaced, not followed";
      EXPECT_EQ(contentOf(path), "new picture");
      EXPECT_EQ(modeOf(path) & 0777, c.mode);
    } else {
      EXPECT_EQ(reason, c.reason);
      EXPECT_EQ(modeOf(path), before) << "left as it was";
    }
    if (std::string(c.name).find('/') == std::string::npos) expected.insert(c.name);
  }
  EXPECT_EQ(contentOf(outside), "precious");
  EXPECT_EQ(entriesOf(dir), expected) << "no temporary file is left";
}

// Until commit the target keeps its old bytes, whoever reads it; an
// abandoned or failed write leaves it so and leaves nothing beside it.
TEST_F(AtomicFileTest, TheOldFileStaysWholeUntilCommitAndAfterAnAbandonedWrite) {
  const std::string path = dir + "/shot.png";
  writeText(path, "old picture");
  {
    AtomicFile file(path);
    std::string reason;
    ASSERT_TRUE(file.open(reason)) << reason;
    ASSERT_TRUE(file.write("new", 3, reason)) << reason;
    EXPECT_EQ(contentOf(path), "old picture") << "nothing is written in place";
  }  // abandoned
  EXPECT_EQ(contentOf(path), "old picture");
  EXPECT_EQ(entriesOf(dir), std::set<std::string>{"shot.png"});

  // Two writers at once: the last commit wins, whole.
  AtomicFile first(path), second(path);
  std::string reason;
  ASSERT_TRUE(first.open(reason) && second.open(reason)) << reason;
  ASSERT_TRUE(first.write("first writer", 12, reason) && second.write("second", 6, reason));
  ASSERT_TRUE(second.commit(reason)) << reason;
  EXPECT_EQ(contentOf(path), "second");
  ASSERT_TRUE(first.commit(reason)) << reason;
  EXPECT_EQ(contentOf(path), "first writer");
  EXPECT_EQ(entriesOf(dir), std::set<std::string>{"shot.png"});

  // Writing through a closed file is an error, not a crash.
  AtomicFile unopened(path);
  EXPECT_FALSE(unopened.write("x", 1, reason));
  EXPECT_FALSE(unopened.commit(reason));
  EXPECT_EQ(contentOf(path), "first writer");
}

}  // namespace
