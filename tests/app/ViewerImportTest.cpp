// The viewer on real inputs through the importers: a folder, its ncdu
// exports and its find list give du's totals in `state`; a CSV's columns
// come typed; --attributes joins a table and reports what it could not
// match; --format names a format whatever the name says.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QProcess>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// Each test gets its own instance, and so its own temporary directory, which is deleted with it.
// Fixed names such as data or state.script therefore can't clash between tests.
class ViewerImport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // The state after loading input with the extra arguments, and the run.
  nlohmann::json state(const QStringList& arguments, ViewerResult* run = nullptr) {
    // The script holds a single state command, so one JSON line is expected back. It lies beside
    // the test's inputs, not inside the data folder, so it doesn't change the totals measured
    // there.
    const QString script = writeFile(dir.path(), "state.script", "state\n");
    ViewerResult result = runViewer(
        QStringList{"--headless", "--animation-scale", "0", "--script", script} + arguments,
        dir.path());
    // Copied before the exit code is checked, so the caller can read the error text of a failed
    // run too.
    if (run) *run = result;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<nlohmann::json> states = stateLines(result);
    return states.empty() ? nlohmann::json() : states[0];
  }
  // What a shell command prints; it must succeed.
  static std::string shell(const QString& command) {
    QProcess process;
    process.start("/bin/sh", {"-c", command});
    process.waitForFinished(60000);
    // EXPECT rather than ASSERT, since googletest's fatal assertions only work in functions that
    // return void.
    EXPECT_EQ(process.exitCode(), 0) << command.toStdString();
    return process.readAllStandardOutput().toStdString();
  }
  // Reading stops at the first character after the digits, so du's line of a size, a tab and a
  // path yields the size alone. Text without a leading number gives 0.
  static long long number(const std::string& text) { return std::atoll(text.c_str()); }

  // A folder of known sizes: hard links, a sparse file, a link.
  QString makeFolder() {
    const QString top = dir.filePath("data");
    QDir().mkpath(top + "/sub/deep");
    writeFile(top, "a.bin", QByteArray(3000, 'a'));
    writeFile(top + "/sub/deep", "c.txt", QByteArray(20, 'c'));
    // One 3000-byte file now has three names: a.bin, sub/hard and sub/deep/hard. The symbolic link
    // below is a separate entry with a relative target.
    EXPECT_EQ(link((top + "/a.bin").toUtf8(), (top + "/sub/hard").toUtf8()), 0);
    EXPECT_EQ(link((top + "/a.bin").toUtf8(), (top + "/sub/deep/hard").toUtf8()), 0);
    EXPECT_EQ(symlink("a.bin", (top + "/link").toUtf8()), 0);
    int fd = open((top + "/sparse").toUtf8(), O_CREAT | O_WRONLY, 0644);
    // The length becomes 64 MiB, but only one byte is written, at offset 1 MiB. Apparent size and
    // disk usage thus lie far apart, and mixing them up would show.
    EXPECT_EQ(ftruncate(fd, 64 << 20), 0);
    EXPECT_EQ(pwrite(fd, "x", 1, 1 << 20), 1);
    close(fd);
    return top;
  }

  QTemporaryDir dir;
};

TEST_F(ViewerImport, AFolderItsNcduExportsAndItsFindListGiveDusTotals) {
  const QString top = makeFolder();
  // -b asks du for apparent bytes, -B1 for allocated ones. find counts names, not inodes, so the
  // files total is 5: the three names of a.bin, c.txt and sparse, without the symbolic link.
  const long long size = number(shell("du -sb '" + top + "'"));
  const long long usage = number(shell("du -sB1 '" + top + "'"));
  const long long files = number(shell("find '" + top + "' -type f | wc -l"));
  shell("ncdu -0 -o '" + dir.filePath("data.ncdu") + "' '" + top + "'");
  shell("ncdu -0 -o - '" + top + "' | zstd -q -o '" + dir.filePath("data.ncdu.zst") + "'");
  for (const QString& input : {top, dir.filePath("data.ncdu"), dir.filePath("data.ncdu.zst")}) {
    SCOPED_TRACE(input.toStdString());
    // The centre is copied out of the temporary that state returns, so it stays valid after this
    // statement.
    const nlohmann::json centre = state({input})["centre"];
    EXPECT_EQ(centre["totals"]["size"], size);
    EXPECT_EQ(centre["totals"]["diskUsage"], usage);
    EXPECT_EQ(centre["totals"]["files"], files);
    EXPECT_EQ(centre["attributes"]["kind"], "folder");
  }
  // find's list holds every name once: its total is the sum of its lines.
  shell("find '" + top + "' -printf '%s\\t%P\\n' > '" + dir.filePath("data.txt") + "'");
  const long long listed =
      number(shell("awk -F '\\t' '{s += $1} END {print s}' '" + dir.filePath("data.txt") + "'"));
  const nlohmann::json centre = state({dir.filePath("data.txt")})["centre"];
  EXPECT_EQ(centre["totals"]["size"], listed);
  // The two extra names of a.bin add at least 2 x 3000 = 6000 bytes to the list's sum.
  EXPECT_GT(listed, size) << "the hard links count once for du, twice in the list";
}

TEST_F(ViewerImport, CsvColumnsComeTypedAndATableJoinsWithItsUnmatchedRowsReported) {
  const QString tree = writeFile(dir.path(), "org.csv",
                                 "id,parent,name,budget,team,founded,code\n"
                                 "1,,Board,1200.5,Management,2019-03-01,17\n"
                                 "2,1,Sales,300,Field,2020-11-30,n/a\n");
  const QString table =
      writeFile(dir.path(), "heads.tsv", "unit\thead\trooms\n1\tAnn\t4\n3\tBob\t2\n4\tCy\t1\n");
  ViewerResult run;
  const nlohmann::json centre = state({tree, "--attributes", table}, &run)["centre"];
  const nlohmann::json& own = centre["attributes"];
  EXPECT_EQ(own["budget"], 1200.5);
  EXPECT_EQ(own["team"], "Management");
  EXPECT_EQ(own["founded"], "2019-03-01");
  EXPECT_EQ(own["code"], "17") << "a column with text in it is text";
  EXPECT_EQ(own["head"], "Ann");
  EXPECT_EQ(own["rooms"], 4);
  EXPECT_NE(run.err.find("vornis: " + table.toStdString() +
                         ": 1 of 3 rows joined onto 1 node by id, 2 rows matched no node\n"
                         "vornis:   " +
                         table.toStdString() + ":3: no node has the key \"3\"\n"),
            std::string::npos)
      << run.err;
}

TEST_F(ViewerImport, FormatNamesTheFormatAndBadOptionsSayWhy) {
  // A path list in a file whose name says CSV.
  const QString list = writeFile(dir.path(), "list.csv", "src/a.c\nsrc/b.c\ndocs/x\n");
  const nlohmann::json loaded = state({"--format", "paths", list});
  // Three files, the folders src and docs, and one root above them make 6.
  EXPECT_EQ(loaded["nodes"], 6);
  ViewerResult bad = runViewer({"--format", "yaml", list}, dir.path());
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("--format expects one of json|csv|tsv|newick|nexus|phyloxml|ncdu|paths, not \"yaml\""),
            std::string::npos)
      << bad.err;
  for (const QStringList& arguments : {QStringList{"--attributes", list}, {"--format", "csv"}}) {
    bad = runViewer(arguments, dir.path());
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find(arguments[0].toStdString() + " needs a FILE or FOLDER to read"),
              std::string::npos)
        << bad.err;
  }
  const QString table = writeFile(dir.path(), "t.csv", "key,a,b\nx,1,2\ny,3\n");
  bad = runViewer({"--headless", "--attributes", table, list}, dir.path());
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find(table.toStdString() + ":3:1: expected 3 fields as in the header, found 2"),
            std::string::npos)
      << bad.err;
}

}  // namespace
