// The folder scan on several threads gives the tree one thread gives, run
// after run: the same nodes in the same order, the same figures (hard
// links met in folders that different threads read counted once, as du
// counts them), the same entries left out; and it holds few descriptors
// however deep and wide the folders are.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/PluginProgress.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "ImportContext.h"
#include "ImportDump.h"
#include "TempFolder.h"
#include "TextImport.h"

using namespace vornis;

namespace {

void writeFile(const std::string& path, std::size_t bytes) {
  std::ofstream(path) << std::string(bytes, 'x');
}

ImportResult scan(const std::string& path, unsigned threads, PluginProgress* progress = nullptr) {
  ImportContext context;
  context.plan.threads = threads;
  return importFolderWith(path, progress, context);
}

std::string scanned(const std::string& path, unsigned threads) {
  ImportResult result = scan(path, threads);
  std::string out = everything(result);
  delete result.graph;
  return out;
}

double firstNumber(const std::string& command) {
  double value = -1;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (std::fscanf(pipe, "%lf", &value) != 1) value = -1;
    pclose(pipe);
  }
  return value;
}

unsigned openDescriptors() {
  unsigned count = 0;
  if (DIR* dir = opendir("/proc/self/fd")) {
    while (readdir(dir)) ++count;
    closedir(dir);
  }
  return count;
}

// 40 folders, some nested four deep, with files of various sizes, links,
// and names of one file hard-linked from folders all over the tree.
std::string makeForest(const std::string& root) {
  mkdir(root.c_str(), 0755);
  writeFile(root + "/shared", 5000);
  for (int f = 0; f < 40; ++f) {
    std::string folder = root + "/f" + std::to_string(f);
    mkdir(folder.c_str(), 0755);
    for (int k = 0; k < f % 5; ++k) {
      folder += "/s" + std::to_string(k);
      mkdir(folder.c_str(), 0755);
    }
    for (int k = 0; k < 6; ++k) writeFile(folder + "/file" + std::to_string(k), 100 * f + k);
    if (f % 3 == 0) {
      EXPECT_EQ(link((root + "/shared").c_str(), (folder + "/again").c_str()), 0);
    }
    if (f % 4 == 0) {
      EXPECT_EQ(symlink("file0", (folder + "/link").c_str()), 0);
    }
  }
  return root;
}

TEST(FolderScan, ThreadsGiveTheTreeOneThreadGivesRunAfterRun) {
  TempFolder temp;
  const std::string root = makeForest(temp.path() + "/forest");
  const std::string alone = scanned(root, 1);
  for (int run = 0; run < 5; ++run) EXPECT_EQ(scanned(root, 8), alone) << "run " << run;
  // The root's figures count the shared file once, as du does.
  ImportResult result = scan(root, 8);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  node top = graph->getSource();
  EXPECT_EQ(graph->getProperty<DoubleProperty>("size")->getNodeValue(top),
            firstNumber("du -sb " + root));
  EXPECT_EQ(graph->getProperty<DoubleProperty>("diskUsage")->getNodeValue(top),
            firstNumber("du -sB1 " + root));
}

TEST(FolderScan, DeepAndWideFoldersHoldFewDescriptors) {
  // 400 levels, each holding the next level "a" and a folder "b" with a
  // file named after the level: while the walk is deep down "a", every level above still has its
  // "b" to read, more than the descriptors kept open.
  TempFolder temp;
  const std::string top = temp.path() + "/deep";
  mkdir(top.c_str(), 0755);
  int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  const int depth = 400;
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(mkdirat(fd, "a", 0755), 0);
    ASSERT_EQ(mkdirat(fd, "b", 0755), 0);
    int b = openat(fd, "b", O_RDONLY | O_DIRECTORY);
    close(openat(b, ("g" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    close(b);
    int next = openat(fd, "a", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
  }
  close(fd);
  const unsigned before = openDescriptors();
  const std::string alone = scanned(top, 1);
  EXPECT_EQ(scanned(top, 8), alone);
  EXPECT_EQ(openDescriptors(), before);
  ImportResult result = scan(top, 8);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.skippedEntries, 0u);
  EXPECT_EQ(graph->numberOfNodes(), unsigned(1 + 3 * depth));
}

class CancelAt : public PluginProgress {
 public:
  explicit CancelAt(unsigned call) : call(call) {}
  ProgressState progress(unsigned long, unsigned long) override {
    return ++calls >= call ? ProgressState::CANCEL : ProgressState::CONTINUE;
  }
  unsigned calls = 0;

 private:
  unsigned call;
};

TEST(FolderScan, ACancelStopsTheScan) {
  TempFolder temp;
  const std::string root = makeForest(temp.path() + "/forest");
  const unsigned before = openDescriptors();
  for (unsigned threads : {1u, 8u}) {
    CancelAt cancel(2);  // after the root, at the latest at the end
    ImportResult result = scan(root, threads, &cancel);
    EXPECT_EQ(result.graph, nullptr);
    EXPECT_EQ(result.error, root + ": import cancelled");
    EXPECT_EQ(openDescriptors(), before);
  }
}

}  // namespace
