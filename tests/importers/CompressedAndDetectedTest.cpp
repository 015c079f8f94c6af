// zstd input (files and streams, corrupt, truncated, decompressing beyond
// the limit) and the detection of the newer formats: ncdu exports, path
// lists, tree tables whose first line could pass for a path list.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zstd.h>

#include <vornis/internal/TreeImporter.h>
#include <fstream>
#include <memory>
#include <thread>

#include "ChildProcess.h"
#include "ImportFailure.h"
#include "InputFile.h"
#include "TempFolder.h"
#include "TreeText.h"

using namespace vornis;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;  // reserves terabytes: no address-space limit works
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

std::string compressed(const std::string& text) {
  std::string out(ZSTD_compressBound(text.size()), '\0');
  std::size_t size = ZSTD_compress(&out[0], out.size(), text.data(), text.size(), 3);
  out.resize(ZSTD_isError(size) ? 0 : size);
  return out;
}

std::string write(const TempFolder& temp, const std::string& name, const std::string& bytes) {
  std::string path = temp.path() + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

const std::string NCDU = R"([1,2,{"progname":"ncdu","progver":"1.18","timestamp":1},
[{"name":"/r","asize":4096,"dsize":4096,"dev":1},{"name":"f","asize":10,"dsize":4096},
[{"name":"d","asize":4096,"dsize":4096},{"name":"g","asize":5,"dsize":4096}]]])";

TEST(Compressed, FilesOfAnyFormatAreReadThroughZstd) {
  TempFolder temp;
  struct {
    const char* name;
    std::string text;
    TreeFormat format;
    const char* tree;
  } cases[] = {
      {"t.csv.zst", "id,parent\nr,\nc,r\n", TreeFormat::CSV, "r(c)"},
      {"export.zst", NCDU, TreeFormat::NCDU, "r(f,d(g))"},  // the root by its last part
      {"list.txt.zst", "a/b\na/c\n", TreeFormat::PATHS, "a(b,c)"},
      {"noext", "(x,y)z;", TreeFormat::NEWICK, "z(x,y)"},  // told by the magic number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write(temp, c.name, compressed(c.text));
    EXPECT_EQ(detectFormat(path), c.format);
    ImportResult result = importTree(path);
    std::unique_ptr<Graph> graph(result.graph);
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.format, c.format);
    EXPECT_EQ(treeText(graph.get()), c.tree);
  }
}

TEST(Compressed, AStreamIsDecompressedBeforeItsFormatIsTold) {
  TempFolder temp;
  std::string fifo = temp.path() + "/export";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Several frames in a row, as zstd writes a long stream.
  std::string bytes = compressed(NCDU.substr(0, 40)) + compressed(NCDU.substr(40));
  std::thread writer([&] {
    int fd = open(fifo.c_str(), O_WRONLY);
    for (std::size_t done = 0; done < bytes.size();) {
      ssize_t got = ::write(fd, bytes.data() + done, bytes.size() - done);
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    close(fd);
  });
  ImportResult result = importTree(fifo);
  writer.join();
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(result.format, TreeFormat::NCDU);
  EXPECT_EQ(graph->numberOfNodes(), 4u);
}

TEST(Compressed, CorruptTruncatedAndOversizedDataAreErrors) {
  TempFolder temp;
  std::string good = compressed("id,parent\nr,\n" + std::string(100000, '\n'));
  // The magic number, then a frame header with its reserved bit set.
  std::string corrupt = good.substr(0, 4) + "\x08" + std::string(12, 'x');
  ImportResult result = importTree(write(temp, "bad.csv.zst", corrupt));
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error.rfind(temp.path() + "/bad.csv.zst: corrupt zstd data (", 0), 0u)
      << result.error;
  std::string cut = good.substr(0, good.size() - 3);
  result = importTree(write(temp, "cut.csv.zst", cut));
  EXPECT_EQ(result.error, temp.path() +
                              "/cut.csv.zst: truncated zstd data; expected the rest of "
                              "the frame");
  // A small file may decompress to any size: the input limit holds for
  // what comes out.
  std::string path = write(temp, "bomb.csv.zst", good);
  try {
    InputFile::read(path, TreeFormat::UNKNOWN, 4096);
    ADD_FAILURE() << "expected a failure";
  } catch (const ImportFailure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              path + ": decompresses to more than 4096 bytes; expected at most 4096 bytes");
  }
}

// 165 KB that decompress to 5 GiB are refused as soon as the output passes
// the limit, within 200 MB more of address space.
TEST(Compressed, ABombIsRefusedAtTheLimitNotAtTheEnd) {
  if (ADDRESS_SANITIZER) GTEST_SKIP() << "address-space limits do not work under ASan";
  TempFolder temp;
  std::string frame = compressed(std::string(64 << 20, '\0'));
  std::string bomb;
  for (int i = 0; i < 80; ++i) bomb += frame;
  std::string path = write(temp, "bomb.csv.zst", bomb);
  ChildRun run = runInChild([&] {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    std::ifstream maps("/proc/self/statm");
    std::size_t pages = 0;
    maps >> pages;
    limit.rlim_cur = pages * 4096 + (200ul << 20);
    setrlimit(RLIMIT_AS, &limit);
    try {
      InputFile::read(path, TreeFormat::UNKNOWN, std::size_t(1) << 20);
      return std::string("read");
    } catch (const ImportFailure& failure) {
      return std::string(failure.what());
    }
  });
  EXPECT_TRUE(run.exitedCleanly()) << run.status;
  EXPECT_EQ(run.output, path + ": decompresses to more than 1 MiB; expected at most 1 MiB");
}

TEST(Detection, NewerFormatsFromTheContent) {
  const std::pair<const char*, TreeFormat> cases[] = {
      {"[1,2,{\"progname\":\"ncdu\"},[{\"name\":\"/\"}]]", TreeFormat::NCDU},
      {" [ 1 , 0 ,\n {", TreeFormat::NCDU},
      {"[1]((a,b)c);", TreeFormat::NEWICK},  // a comment before a Newick tree
      {"4096\t./a/b\n12\t./a\n", TreeFormat::PATHS},
      {"src/a.c\nsrc/b.c\n", TreeFormat::PATHS},
      {"12 a/x\n3 a/y", TreeFormat::PATHS},
      // A tree table whose rows could pass for paths is a table.
      {"id,parent,path\n1,,a/b\n", TreeFormat::CSV},
      {"node;parent\n1;\n", TreeFormat::CSV},
      // Lines with tabs after the path, or sized and unsized lines mixed,
      // are not a path list.
      {"a/b\tc\n", TreeFormat::TSV},
      {"12\ta/b\nc/d\n", TreeFormat::TSV},
      {"words without slashes\n", TreeFormat::UNKNOWN},
  };
  for (auto [text, format] : cases)
    EXPECT_EQ(detectFormatFromContent(text), format) << '"' << text << '"';
}

TEST(Detection, NewerFormatsFromTheName) {
  TempFolder temp;
  EXPECT_EQ(detectFormat(write(temp, "a.paths", "x")), TreeFormat::PATHS);
  EXPECT_EQ(detectFormat(write(temp, "a.LST", "{}")), TreeFormat::PATHS);
  // .txt: the content's format when it has one, else a path list.
  EXPECT_EQ(detectFormat(write(temp, "words.txt", "just words")), TreeFormat::PATHS);
  EXPECT_EQ(detectFormat(write(temp, "t.txt", "(a,b);")), TreeFormat::NEWICK);
  // .json: an ncdu export is told from a table.
  EXPECT_EQ(detectFormat(write(temp, "e.json", NCDU)), TreeFormat::NCDU);
  EXPECT_EQ(detectFormat(write(temp, "t.json", "[{\"id\":1}]")), TreeFormat::JSON_TABLE);
}

TEST(Detection, AskedFormatsWinOverTheContent) {
  TempFolder temp;
  // A CSV-looking file read as a path list, JSON told table or nested.
  ImportOptions options;
  options.format = TreeFormat::PATHS;
  ImportResult result = importTree(write(temp, "t.csv", "a,b/c\na,b/d\n"), options);
  std::unique_ptr<Graph> graph(result.graph);
  ASSERT_TRUE(result.ok()) << result.error;
  EXPECT_EQ(treeText(graph.get()), "a,b(c,d)");
  options.format = TreeFormat::JSON;
  for (auto [text, format] :
       {std::pair<const char*, TreeFormat>{"[{\"id\":1}]", TreeFormat::JSON_TABLE},
        {"{\"name\":\"a\"}", TreeFormat::JSON_NESTED},
        {"xyz", TreeFormat::JSON_NESTED}}) {
    ImportResult json = importTree(write(temp, "data.bin", text), options);
    delete json.graph;
    EXPECT_EQ(json.format, format) << text;
  }
}

TEST(Detection, FormatNames) {
  TreeFormat format = TreeFormat::UNKNOWN;
  for (auto [name, expected] : {std::pair<const char*, TreeFormat>{"json", TreeFormat::JSON},
                                {"CSV", TreeFormat::CSV},
                                {"tsv", TreeFormat::TSV},
                                {"newick", TreeFormat::NEWICK},
                                {"NEXUS", TreeFormat::NEXUS},
                                {"phyloxml", TreeFormat::PHYLOXML},
                                {"ncdu", TreeFormat::NCDU},
                                {"Paths", TreeFormat::PATHS}}) {
    EXPECT_TRUE(treeFormatFromName(name, format)) << name;
    EXPECT_EQ(format, expected) << name;
  }
  EXPECT_FALSE(treeFormatFromName("xml", format));
  EXPECT_FALSE(treeFormatFromName("folder", format));
  EXPECT_STREQ(treeFormatNames(), "json|csv|tsv|newick|nexus|phyloxml|ncdu|paths");
}

}  // namespace
