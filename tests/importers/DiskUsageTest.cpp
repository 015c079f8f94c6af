// A folder's figures against the tools people check them with: du -sb for
// "size", du -sB1 for "diskUsage", find for "files" and "modified", on a
// folder with hard links (in one folder and across folders), a sparse
// file, a symbolic link and a named pipe; then the same folder read from
// ncdu -o (plain and through zstd), from find's and from du's path lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <vornis/Names.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "AttributeText.h"
#include "TempFolder.h"

using namespace vornis;

namespace {

std::string shellQuoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The standard output of command, which must succeed.
std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.append(buffer, got);
  int status = pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

double firstNumber(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

void writeBytes(const std::string& path, std::size_t bytes) {
  std::ofstream(path) << std::string(bytes, 'x');
}

// The folder every test reads, under a fresh temporary folder.
class DiskUsage : public ::testing::Test {
 protected:
  void SetUp() override {
    top = temp.path() + "/top";
    ASSERT_EQ(mkdir(top.c_str(), 0755), 0);
    writeBytes(top + "/a.bin", 1000);
    // A sparse file: 10 MiB apparent, one written block allocated.
    int fd = open((top + "/big.sparse").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 10 << 20), 0);
    ASSERT_EQ(pwrite(fd, std::string(5000, 'y').data(), 5000, 3 << 20), 5000);
    close(fd);
    ASSERT_EQ(symlink("a.bin", (top + "/link").c_str()), 0);
    ASSERT_EQ(mkfifo((top + "/fifo").c_str(), 0644), 0);
    for (const char* folder : {"/sub", "/sub/deep", "/other", "/empty"})
      ASSERT_EQ(mkdir((top + folder).c_str(), 0755), 0);
    // a.bin has three names in three folders; c.txt two names in one folder.
    ASSERT_EQ(link((top + "/a.bin").c_str(), (top + "/sub/hard1").c_str()), 0);
    ASSERT_EQ(link((top + "/a.bin").c_str(), (top + "/sub/deep/hard2").c_str()), 0);
    writeBytes(top + "/sub/deep/c.txt", 33);
    ASSERT_EQ(link((top + "/sub/deep/c.txt").c_str(), (top + "/sub/deep/own").c_str()), 0);
    writeBytes(top + "/other/x", 7);
  }

  // Every node's path below the root ("" for the root) to its node.
  static std::map<std::string, node> paths(Graph* graph) {
    StringProperty* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
    std::map<std::string, node> out;
    std::vector<std::pair<node, std::string>> stack{{graph->getSource(), ""}};
    while (!stack.empty()) {
      auto [n, path] = stack.back();
      stack.pop_back();
      out[path] = n;
      forEach(graph->getOutNodes(n), [&](node child) {
        stack.push_back({child, (path.empty() ? "" : path + "/") + labels->getNodeValue(child)});
      });
    }
    return out;
  }

  static double value(Graph* graph, const std::string& name, node n) {
    DoubleProperty* property = dynamic_cast<DoubleProperty*>(graph->getProperty(name));
    return property ? property->getNodeValue(n) : -1;
  }

  // Checks every folder of graph against du and find run on that folder.
  void expectDuFigures(Graph* graph, bool withModified) {
    for (const auto& [path, n] : paths(graph)) {
      std::string full = shellQuoted(path.empty() ? top : top + "/" + path);
      struct stat info;
      ASSERT_EQ(lstat((path.empty() ? top : top + "/" + path).c_str(), &info), 0) << path;
      if (!S_ISDIR(info.st_mode)) continue;
      SCOPED_TRACE(path.empty() ? "top" : path);
      EXPECT_EQ(value(graph, "size", n), firstNumber(run("du -sb " + full)));
      EXPECT_EQ(value(graph, "diskUsage", n), firstNumber(run("du -sB1 " + full)));
      EXPECT_EQ(value(graph, "files", n), firstNumber(run("find " + full + " -type f | wc -l")));
      if (withModified)
        EXPECT_EQ(value(graph, "modified", n),
                  firstNumber(run("find " + full + " -printf '%Ts\\n' | sort -n | tail -n 1")));
    }
  }

  TempFolder temp;
  std::string top;
};

TEST_F(DiskUsage, AFolderGivesWhatDuAndFindSay) {
  ImportResult result = importTree(top);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(attributeList(result),
            "size:number+ diskUsage:number+ files:number+ modified:number kind:string");
  EXPECT_EQ(result.weight, "size");
  expectDuFigures(graph.get(), true);
  // A file's own figures: a hard-linked one shows its size under each name.
  auto nodes = paths(graph.get());
  EXPECT_EQ(value(graph.get(), "size", nodes["sub/deep/hard2"]), 1000);
  EXPECT_EQ(value(graph.get(), "size", nodes["big.sparse"]), 10 << 20);
  EXPECT_EQ(value(graph.get(), "size", nodes["link"]), 5);  // the length of "a.bin"
  EXPECT_EQ(attributeValues(graph.get(), "kind"),
            "top=folder a.bin=file big.sparse=file empty=folder fifo=other link=link "
            "other=folder sub=folder x=file deep=folder hard1=file c.txt=file hard2=file "
            "own=file");
}

TEST_F(DiskUsage, NcduExportsPlainAndCompressedGiveTheSameFigures) {
  std::string plain = temp.path() + "/top.ncdu", packed = temp.path() + "/top.ncdu.zst";
  ASSERT_EQ(run("command -v ncdu >/dev/null && command -v zstd >/dev/null && echo found"),
            "found\n")
      << "ncdu and zstd come from scripts/deps";
  run("ncdu -0 -o " + shellQuoted(plain) + " " + shellQuoted(top));
  run("ncdu -0 -e -o - " + shellQuoted(top) + " | zstd -q -o " + shellQuoted(packed));
  for (const std::string& file : {plain, packed}) {
    SCOPED_TRACE(file);
    ImportResult result = importTree(file);
    std::unique_ptr<Graph> graph(result.graph);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.format, TreeFormat::NCDU);
    EXPECT_EQ(result.weight, "size");
    bool extended = file == packed;  // -e records the times
    EXPECT_EQ(attributeList(result), extended ? "size:number+ diskUsage:number+ files:number+ "
                                                "modified:number kind:string path:string"
                                              : "size:number+ diskUsage:number+ files:number+ "
                                                "kind:string path:string");
    // ncdu names the root by the path it was given: the root is labelled
    // "top" as the folder read directly is, the path kept on it alone.
    const std::string paths = attributeValues(graph.get(), "path");
    EXPECT_EQ(paths.substr(0, paths.find(' ')), "top=" + top);
    EXPECT_EQ(paths.find('/', paths.find(' ')), std::string::npos);
    expectDuFigures(graph.get(), extended);
  }
}

TEST_F(DiskUsage, FindsListAddsUpToTheSumOfItsSizes) {
  std::string list = temp.path() + "/top.txt";
  run("find " + shellQuoted(top) + " -printf '%s\\t%P\\n' > " + shellQuoted(list));
  double sum = 0;
  unsigned lines = 0;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line); ++lines) sum += firstNumber(line);
  ImportResult result = importTree(list);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, TreeFormat::PATHS);
  EXPECT_EQ(attributeList(result), "size:number+");
  EXPECT_EQ(result.weight, "size");
  EXPECT_EQ(graph->numberOfNodes(), lines);
  EXPECT_EQ(value(graph.get(), "size", graph->getSource()), sum);
  // The root is the folder find started from (its line has an empty path).
  EXPECT_EQ(attributeValues(graph.get(), "size").substr(0, 4), "top=");
}

TEST_F(DiskUsage, DusListsAreTakenAsDuCountedThem) {
  for (const char* order : {"", " | sort -rn", " | sort -n"}) {
    SCOPED_TRACE(order);
    std::string list = temp.path() + "/du.lst";
    run("du -ab " + shellQuoted(top) + order + " > " + shellQuoted(list));
    // du lists each inode once, under the first name it meets, and a folder
    // with what it counted below it: every node keeps its line's figure.
    std::map<std::string, double> listed;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);) {
      std::string path = line.substr(line.find('\t') + 1);
      listed[path == top ? "" : path.substr(top.size() + 1)] = firstNumber(line);
    }
    ImportResult result = importTree(list);
    std::unique_ptr<Graph> graph(result.graph);
    ASSERT_TRUE(result.ok()) << result.error;
    auto nodes = paths(graph.get());
    EXPECT_EQ(nodes.size(), listed.size());
    for (const auto& [path, size] : listed)
      EXPECT_EQ(value(graph.get(), "size", nodes[path]), size) << path;
    EXPECT_EQ(value(graph.get(), "size", graph->getSource()),
              firstNumber(run("du -sb " + shellQuoted(top))));
    StringProperty* labels = graph->getProperty<StringProperty>(names::VIEW_LABEL);
    // Labelled as the folder read directly is, the whole path kept beside.
    EXPECT_EQ(labels->getNodeValue(graph->getSource()), "top");
    EXPECT_EQ(graph->getProperty<StringProperty>("path")->getNodeValue(graph->getSource()), top);
  }
}

}  // namespace
