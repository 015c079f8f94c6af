// The folder importer on a real directory: names, sizes, a symbolic link
// loop that must not be followed, an unreadable folder, a deep chain.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <vornis/DoubleProperty.h>
#include <vornis/internal/TreeImporter.h>
#include <fstream>
#include <memory>

#include "TempFolder.h"
#include "TreeText.h"

using namespace vornis;

namespace {

void writeFile(const std::string& path, std::size_t bytes) {
  std::ofstream(path) << std::string(bytes, 'x');
}

// The apparent size of path's own entry (a folder's is the file system's).
double entryBytes(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? double(info.st_size) : -1;
}

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

TEST(Folder, NamesSizesAndLinksNotFollowed) {
  TempFolder temp;
  std::string root = temp.path() + "/top";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  writeFile(root + "/b.txt", 10);
  ASSERT_EQ(mkdir((root + "/a").c_str(), 0755), 0);
  writeFile(root + "/a/inner.bin", 5);
  ASSERT_EQ(mkdir((root + "/a/empty").c_str(), 0755), 0);
  // A link back to the top: following it would never end.
  ASSERT_EQ(symlink("../..", (root + "/a/empty/loop").c_str()), 0);
  ImportResult result = importTree(root);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, TreeFormat::FOLDER);
  EXPECT_EQ(result.skippedEntries, 0u);
  // Sorted by name; a link is a leaf whose size is that of the link itself
  // (the length of its target); a folder adds its own entry and what is
  // below it, as du -b counts.
  double top = entryBytes(root), a = entryBytes(root + "/a"), empty = entryBytes(root + "/a/empty");
  EXPECT_EQ(treeText(graph.get(), "size"),
            "top:" + number(top + a + empty + 20) + "(a:" + number(a + empty + 10) +
                "(empty:" + number(empty + 5) + "(loop:5),inner.bin:5),b.txt:10)");
}

TEST(Folder, ALinkGivenAsTheFolderIsFollowedOnce) {
  TempFolder temp;
  ASSERT_EQ(mkdir((temp.path() + "/real").c_str(), 0755), 0);
  writeFile(temp.path() + "/real/f", 2);
  ASSERT_EQ(symlink("real", (temp.path() + "/alias").c_str()), 0);
  ImportResult result = importTree(temp.path() + "/alias");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(treeText(graph.get(), "size"),
            "alias:" + number(entryBytes(temp.path() + "/real") + 2) + "(f:2)");
}

// A chain of folders "d/d/d/...", each holding a file "f" but the last,
// made relative to descriptors (its full path is far beyond PATH_MAX).
void makeChain(const std::string& top, int depth) {
  ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 1; i < depth; ++i) {
    int file = openat(fd, "f", O_CREAT | O_WRONLY, 0644);
    ASSERT_EQ(write(file, "xy", 2), 2);
    close(file);
    ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << i;
    int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  close(fd);
}

TEST(Folder, DeepChainsImportWhole) {
  // 600 levels keep the full path below PATH_MAX, 10,000 go far beyond it
  // and beyond the descriptors a process may hold open.
  for (int depth : {600, 10000}) {
    TempFolder temp;
    makeChain(temp.path() + "/d", depth);
    ImportResult result = importFolder(temp.path() + "/d");
    std::unique_ptr<Graph> graph(result.graph);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.skippedEntries, 0u);
    EXPECT_EQ(graph->numberOfNodes(), unsigned(2 * depth - 1));
    // The files add up along the whole chain: every level was read.
    DoubleProperty* files = graph->getProperty<DoubleProperty>("files");
    EXPECT_EQ(files->getNodeValue(graph->getSource()), depth - 1);
  }
}

TEST(Folder, DeepWalkReturnsUpThroughClosedAncestors) {
  // A chain of 300 levels whose every level also holds an empty folder "e"
  // that sorts after "d": the walk goes to the bottom first, then reads each
  // "e" on the way back up, past ancestors whose descriptors it closed.
  TempFolder temp;
  std::string top = temp.path() + "/t";
  const int depth = 300;
  makeChain(top, depth);
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  for (int i = 1; i < depth; ++i) {
    ASSERT_EQ(mkdirat(fd, "e", 0755), 0);
    int inner = openat(fd, "e", O_RDONLY | O_DIRECTORY);
    close(openat(inner, "g", O_CREAT | O_WRONLY, 0644));
    close(inner);
    int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  close(fd);
  ImportResult result = importFolder(top);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.skippedEntries, 0u);
  EXPECT_EQ(graph->numberOfNodes(), unsigned(2 * depth - 1 + 2 * (depth - 1)));
}

TEST(Folder, MissingOrNotAFolderIsAnError) {
  ImportResult result = importFolder("/nonexistent/folder");
  EXPECT_EQ(result.graph, nullptr);
  EXPECT_EQ(result.error, "/nonexistent/folder: No such file or directory");
  TempFolder temp;
  writeFile(temp.path() + "/file", 1);
  result = importFolder(temp.path() + "/file");
  EXPECT_EQ(result.error, temp.path() + "/file: not a folder");
}

// What the child process found, written into a pipe.
struct Outcome {
  bool ok;
  unsigned skipped, nodes;
  char firstSkipped[256];
  char firstReason[64];
};

// Imports path in a child process that runs as "nobody" when we are root,
// since root reads through chmod 000.
Outcome importAsUnprivileged(const std::string& path) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    ImportResult result = importFolder(path);
    Outcome outcome{result.ok(), result.skippedEntries,
                    result.graph ? result.graph->numberOfNodes() : 0, "", ""};
    if (!result.skipped.empty()) {
      snprintf(outcome.firstSkipped, sizeof outcome.firstSkipped, "%s",
               result.skipped[0].path.c_str());
      snprintf(outcome.firstReason, sizeof outcome.firstReason, "%s",
               result.skipped[0].reason.c_str());
    }
    delete result.graph;
    _exit(write(fds[1], &outcome, sizeof outcome) == sizeof outcome ? 0 : 4);
  }
  close(fds[1]);
  Outcome outcome{false, 0, 0, "", ""};
  EXPECT_EQ(read(fds[0], &outcome, sizeof outcome), ssize_t(sizeof outcome));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  return outcome;
}

TEST(Folder, UnreadableFolderIsCountedAndSkipped) {
  TempFolder temp;
  std::string root = temp.path() + "/r";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
  writeFile(root + "/ok.txt", 3);
  ASSERT_EQ(mkdir((root + "/locked").c_str(), 0755), 0);
  writeFile(root + "/locked/secret", 3);
  ASSERT_EQ(chmod((root + "/locked").c_str(), 0), 0);
  Outcome outcome = importAsUnprivileged(root);
  chmod((root + "/locked").c_str(), 0755);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.skipped, 1u);
  EXPECT_EQ(outcome.nodes, 2u);  // r and ok.txt; "locked" is left out
  EXPECT_STREQ(outcome.firstSkipped, (root + "/locked").c_str());
  EXPECT_STREQ(outcome.firstReason, "Permission denied");
}

TEST(Folder, SkippedEntriesKeepTheFirstPathsAndReasons) {
  TempFolder temp;
  std::string root = temp.path() + "/r";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root + "/sub").c_str(), 0755), 0);
  for (int i = 0; i < 12; ++i) {
    std::string locked = root + "/sub/locked" + std::to_string(10 + i);
    ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
  }
  Outcome outcome = importAsUnprivileged(root);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.skipped, 12u);  // all counted, the first ten kept
  EXPECT_EQ(outcome.nodes, 2u);
  EXPECT_STREQ(outcome.firstSkipped, (root + "/sub/locked10").c_str());
  EXPECT_STREQ(outcome.firstReason, "Permission denied");
}

}  // namespace
