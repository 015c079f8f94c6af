// The folder importer on a real directory: names, sizes, a symbolic link
// loop that must not be followed, an unreadable folder, a deep chain.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vornis/TreeImporter.h>
#include <fstream>
#include <memory>

#include "TempFolder.h"
#include "TreeText.h"

using namespace vornis;

namespace {

void writeFile(const std::string& path, std::size_t bytes) {
  std::ofstream(path) << std::string(bytes, 'x');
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
  // (the length of its target); a folder adds up what is below it.
  EXPECT_EQ(treeText(graph.get(), "size"), "top:20(a:10(empty:5(loop:5),inner.bin:5),b.txt:10)");
}

TEST(Folder, ALinkGivenAsTheFolderIsFollowedOnce) {
  TempFolder temp;
  ASSERT_EQ(mkdir((temp.path() + "/real").c_str(), 0755), 0);
  writeFile(temp.path() + "/real/f", 2);
  ASSERT_EQ(symlink("real", (temp.path() + "/alias").c_str()), 0);
  ImportResult result = importTree(temp.path() + "/alias");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(treeText(graph.get(), "size"), "alias:2(f:2)");
}

TEST(Folder, DeepChainHasNoRecursion) {
  TempFolder temp;
  std::string path = temp.path() + "/d";
  const int depth = 600;  // the full path stays below PATH_MAX
  for (int i = 0; i < depth; ++i, path += "/d") ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << i;
  ImportResult result = importFolder(temp.path() + "/d");
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(graph->numberOfNodes(), unsigned(depth));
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
                    result.graph ? result.graph->numberOfNodes() : 0};
    delete result.graph;
    _exit(write(fds[1], &outcome, sizeof outcome) == sizeof outcome ? 0 : 4);
  }
  close(fds[1]);
  Outcome outcome{false, 0, 0};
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
}

}  // namespace
