// The figures `state` gives through the built viewer, against the tools a
// user checks them with: du -sb, du -sB1 and find on a folder with hard
// links, a sparse file and a link, the same folder read from its ncdu
// exports (plain and zstd) and from a find -printf list; a CSV's extra
// columns with their types; a joined table with rows that match nothing;
// children sorted by a column; a text attribute's colours and legend.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <set>

#include "PictureReading.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// The standard output of a shell command line (sh -c), in directory.
std::string shell(const QString& command, const QString& directory) {
  QProcess process;
  process.setWorkingDirectory(directory);
  process.start("sh", {"-c", command});
  process.waitForFinished(120000);
  EXPECT_EQ(process.exitCode(), 0)
      << command.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

// The first whole number of text ("3088293\ttop" gives 3088293).
long long firstNumber(const std::string& text) {
  return std::stoll(text);
}

class ViewerTotals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // top/ a.bin (1,000 random bytes), sparse.bin (3,000,000 bytes, one of
    // them written), link -> a.bin, sub/ hard1 (a.bin's inode), c.txt,
    // deep/ d.dat.
    shell(
        "mkdir -p top/sub/deep && head -c 1000 /dev/urandom > top/a.bin && "
        "truncate -s 3000000 top/sparse.bin && printf x | dd of=top/sparse.bin conv=notrunc "
        "2>/dev/null && ln top/a.bin top/sub/hard1 && head -c 5000 /dev/urandom > top/sub/c.txt "
        "&& head -c 70000 /dev/urandom > top/sub/deep/d.dat && ln -s a.bin top/link",
        dir.path());
  }
  // The state lines of a script run on input.
  std::vector<nlohmann::json> states(const QString& input, const QByteArray& script,
                                     QStringList options = {}) {
    const QString path = writeFile(dir.path(), "test.script", script);
    last = runViewer(QStringList{"--headless", "--animation-scale", "0", "--script", path} +
                         options + QStringList{input},
                     dir.path());
    EXPECT_EQ(last.exitCode, 0) << last.err;
    return stateLines(last);
  }
  nlohmann::json centre(const QString& input, QStringList options = {}) {
    const std::vector<nlohmann::json> lines = states(input, "state\n", options);
    return lines.empty() ? nlohmann::json() : lines[0]["centre"];
  }

  QTemporaryDir dir;
  ViewerResult last;
};

TEST_F(ViewerTotals, AFoldersRootTotalsAreWhatDuAndFindCountForItAndItsNcduExports) {
  const long long apparent = firstNumber(shell("du -sb top", dir.path()));
  const long long allocated = firstNumber(shell("du -sB1 top", dir.path()));
  const long long files = firstNumber(shell("find top -type f | wc -l", dir.path()));
  const long long below = firstNumber(shell("find top -mindepth 1 | wc -l", dir.path()));
  ASSERT_GT(apparent, allocated) << "the sparse file is larger than what it takes";
  shell("ncdu -q -o top.json top && ncdu -q -o - top | zstd -q -o top.ncdu.zst", dir.path());
  for (const char* input : {"top", "top.json", "top.ncdu.zst"}) {
    const nlohmann::json c = centre(dir.filePath(input));
    ASSERT_TRUE(c.is_object()) << input << ": " << last.out << last.err;
    EXPECT_EQ(c["totals"]["size"], apparent) << input;
    EXPECT_EQ(c["totals"]["diskUsage"], allocated) << input;
    EXPECT_EQ(c["totals"]["files"], files) << input;
    EXPECT_EQ(c["descendants"], below) << input;
    EXPECT_EQ(c["attributes"]["kind"], "folder") << input;
    EXPECT_EQ(c["attributes"]["size"], apparent) << input << ": a folder's own value is its total";
  }
  // Hovering a file gives its own figures.
  const std::vector<nlohmann::json> hovered =
      states(dir.filePath("top"), "hover sparse.bin\nstate\n");
  ASSERT_EQ(hovered.size(), 1u) << last.err;
  const nlohmann::json& file = hovered[0]["hoveredNode"];
  EXPECT_EQ(file["label"], "sparse.bin");
  EXPECT_EQ(file["path"], (std::vector<std::string>{"top", "sparse.bin"}));
  EXPECT_EQ(file["totals"]["size"], 3000000);
  EXPECT_EQ(file["attributes"]["kind"], "file");
  EXPECT_EQ(file["descendants"], 0);
}

TEST_F(ViewerTotals, APathListsSizeTotalIsTheSumOfItsSizes) {
  shell("find top -printf '%s\\t%P\\n' > top.txt", dir.path());
  const std::string list = shell("cat top.txt", dir.path());
  long long sum = 0;
  for (const QString& line : QString::fromStdString(list).split('\n', Qt::SkipEmptyParts))
    sum += line.section('\t', 0, 0).toLongLong();
  const nlohmann::json c = centre(dir.filePath("top.txt"));
  ASSERT_TRUE(c.is_object()) << last.err;
  EXPECT_EQ(c["totals"]["size"], sum);
  // Sorted by size, largest first: the sparse file, then the folder sub.
  const std::vector<nlohmann::json> sorted =
      states(dir.filePath("top.txt"), "state\n", {"--sort-by", "-size"});
  ASSERT_EQ(sorted.size(), 1u);
  EXPECT_EQ(sorted[0]["labels"], (std::vector<std::string>{"sparse.bin", "sub", "a.bin", "link"}));
}

// A budget as a CSV exports it: an amount, a department, a date kept as
// text, and a column of numbers and words.
const QByteArray BUDGET =
    "id,parent,name,amount,dept,start,code\n"
    "1,,Company,,HQ,2020-01-01,12\n"
    "2,1,Sales,1200,Sales,2021-03-15,n/a\n"
    "3,1,Research,4500.5,R&D,2019-11-02,7\n"
    "4,1,Support,300,Support,2022-06-30,\n"
    "5,2,North,3500,Sales,2021-04-01,3\n";

TEST_F(ViewerTotals, ACsvsExtraColumnsAreTypedAndAJoinedTableReportsWhatMatchedNothing) {
  const QString csv = writeFile(dir.path(), "budget.csv", BUDGET);
  const std::vector<nlohmann::json> lines = states(csv, "hover Research\nstate\n");
  ASSERT_EQ(lines.size(), 1u) << last.err;
  const nlohmann::json& research = lines[0]["hoveredNode"]["attributes"];
  EXPECT_EQ(research["amount"], 4500.5) << "a number column";
  EXPECT_EQ(research["dept"], "R&D") << "a text column";
  EXPECT_EQ(research["start"], "2019-11-02") << "a date is kept as the text it is";
  EXPECT_EQ(research["code"], "7") << "numbers and words: text";
  EXPECT_TRUE(lines[0]["centre"]["attributes"]["amount"].is_number())
      << "an empty cell is the number default";

  // A table of owners keyed by id: two of its rows match no node.
  writeFile(dir.path(), "owners.csv",
            "id,owner,headcount\n2,Ada,12\n99,Nobody,1\n3,Grace,40\nx7,Ghost,2\n");
  const std::vector<nlohmann::json> joined =
      states(csv, "hover Research\nstate\n", {"--attributes", dir.filePath("owners.csv")});
  ASSERT_EQ(joined.size(), 1u) << last.err;
  EXPECT_EQ(joined[0]["hoveredNode"]["attributes"]["owner"], "Grace");
  EXPECT_EQ(joined[0]["hoveredNode"]["attributes"]["headcount"], 40);
  EXPECT_NE(last.err.find("owners.csv:3"), std::string::npos) << last.err;
  EXPECT_NE(last.err.find("\"99\""), std::string::npos) << last.err;
  EXPECT_NE(last.err.find("owners.csv:5"), std::string::npos) << last.err;
  const nlohmann::json& join = joined[0]["join"];
  EXPECT_EQ(join["rows"], 4);
  EXPECT_EQ(join["matchedRows"], 2);
  EXPECT_EQ(join["unmatchedRows"], 2);
  ASSERT_EQ(join["unmatched"].size(), 2u);
  EXPECT_EQ(join["unmatched"][0]["key"], "99");
}

TEST_F(ViewerTotals, SortByADescendingColumnListsTheRootsChildrenByValue) {
  const QString csv = writeFile(dir.path(), "budget.csv", BUDGET);
  struct Case {
    QStringList options;
    std::vector<std::string> labels;
  } cases[] = {
      {{"--sort-by", "-amount"}, {"Research", "Sales", "Support"}},
      {{"--sort-by", "amount"}, {"Support", "Sales", "Research"}},
      // Summed over subtrees, Sales (1,200 + 3,500) passes Research (4,500.5).
      {{"--weight", "amount", "--sort-by", "-amount"}, {"Sales", "Research", "Support"}},
      {{"--sort-by", "dept"}, {"Research", "Sales", "Support"}},
      {{}, {"Sales", "Research", "Support"}},
  };
  for (const Case& c : cases) {
    const std::vector<nlohmann::json> lines = states(csv, "state\n", c.options);
    ASSERT_EQ(lines.size(), 1u) << last.err;
    EXPECT_EQ(lines[0]["labels"], c.labels) << c.options.join(' ').toStdString();
  }
  // With the weight, the totals: the root sums every amount.
  const nlohmann::json weighed = centre(csv, {"--weight", "amount"});
  EXPECT_EQ(weighed["totals"]["amount"], 9500.5);
  EXPECT_TRUE(centre(csv)["totals"].empty()) << "nothing is additive without a weight";
}

TEST_F(ViewerTotals, ColourByATextGivesEachValueItsColourAndAListedLegend) {
  // Every node in view in its own colour: the pan-and-zoom navigator draws no veil.
  const QStringList panZoom = {"--interactor", "MousePanNZoomNavigator", "--size", "800x600"};
  states(dir.filePath("top"), "snapshot plain.png\n", panZoom);
  states(dir.filePath("top"), "snapshot kinds.png\n", panZoom + QStringList{"--color-by", "kind"});
  const QImage plain(dir.filePath("plain.png")), kinds(dir.filePath("kinds.png"));
  ASSERT_FALSE(kinds.isNull()) << last.err;
  EXPECT_EQ(fills(plain, plain.height()).size(), 1u) << "the view's one node colour";
  EXPECT_EQ(fills(kinds, kinds.height()).size(), 3u) << "folder, file and link";
  // The legend names the attribute and lists the values with their counts.
  const std::string text = readText(kinds, QRect(400, 0, 400, 140), dir.path());
  for (const char* word : {"kind", "file (5)", "folder (3)", "link (1)"})
    EXPECT_NE(text.find(word), std::string::npos) << word << " in: " << text;
  // A bad attribute names itself and lists the ones there are.
  last = runViewer({"--headless", "--color-by", "owner", dir.filePath("top")}, dir.path());
  EXPECT_EQ(last.exitCode, 2);
  EXPECT_NE(last.err.find("no attribute \"owner\" to colour by; attributes: size, diskUsage, "
                          "files, modified, kind"),
            std::string::npos)
      << last.err;
}

}  // namespace
