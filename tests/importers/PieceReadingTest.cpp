// Tables read in pieces on several threads give what one reader gives:
// every input here is read whole on one thread, then cut into pieces of
// 1, 2, 3, ... bytes (so that a cut falls at every place: inside a quoted
// field holding line breaks, between "\r" and "\n", inside a multi-byte
// character, inside a JSON string holding "},{"), and the trees, labels,
// attributes and error messages must be the same.
#include <gtest/gtest.h>

#include <vornis/Graph.h>
#include <vornis/internal/TreeImporter.h>
#include <string>
#include <vector>

#include <dirent.h>

#include <algorithm>

#include "ImportContext.h"
#include "ImportDump.h"
#include "TestFiles.h"
#include "TextImport.h"

using namespace vornis;

namespace {

// Runs one import with a context of its own and returns the dump that everything() makes of the
// result. Two runs agree exactly when their strings are equal, so a failed import is compared in
// the same way as a tree.
std::string imported(const std::string& text, TreeFormat format, std::size_t pieceBytes,
                     unsigned threads) {
  ImportContext context;
  context.plan.chunkBytes = pieceBytes;
  context.plan.threads = threads;
  ImportResult result = importText(text, nullptr, format, "t", nullptr, context);
  std::string out = everything(result);
  // The result holds a raw pointer that must be freed here, and only after the dump has read it.
  // Deleting a null pointer does nothing.
  delete result.graph;
  return out;
}

struct Case {
  const char* what;
  TreeFormat format;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failing parameter is then shown by its description and not as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class PieceReading : public ::testing::TestWithParam<Case> {};

// The reference is made once, on one thread with a piece size of 0, and every other import of the
// same text is held against it.
TEST_P(PieceReading, EveryCutGivesWhatOneReaderGives) {
  const Case& c = GetParam();
  const std::string whole = imported(c.text, c.format, 0, 1);
  // Sizes go up by one as far as 40, then by a quarter: 40, 50, 62, 77, 96. Small cuts are all
  // tried, while a long text does not need one import for each of its bytes.
  for (std::size_t bytes = 1; bytes <= c.text.size(); bytes += bytes < 40 ? 1 : bytes / 4) {
    SCOPED_TRACE("pieces of " + std::to_string(bytes) + " bytes");
    // Every third size runs on one thread, so cutting is also tried without concurrency. A
    // difference there points at the joining of pieces and not at a race.
    ASSERT_EQ(imported(c.text, c.format, bytes, bytes % 3 == 0 ? 1 : 4), whole);
  }
}

std::string rows(unsigned count, const char* tail = "") {
  std::string text = "id,parent,name,size\n0,,root,1\n";
  for (unsigned i = 1; i < count; ++i)
    text += std::to_string(i) + "," + std::to_string((i - 1) / 3) + ",n" + std::to_string(i) + "," +
            std::to_string(i * 10) + "\n";
  return text + tail;
}

// The cases called "late" put the fault behind many good rows, so small pieces before it hold
// nothing wrong. In the cycle, 1 has parent 3, 3 has parent 2 and 2 has parent 1, while 0 and 4
// form a proper tree beside it.
const Case CASES[] = {
    {"quoted line breaks, delimiters and quotes across the cuts", TreeFormat::CSV,
     "id,parent,name,note\n0,,\"root\nof all\",\"a,b\"\n1,0,\"say \"\"hi\"\"\r\nthere\",x\n"
     "2,0,two,\"\n\n\"\n3,1,\"\"\"\",\"\"\n4,3,\"q\"\"\nq\",\"3\"\n"},
    {"CRLF line ends, blank lines and bare CR", TreeFormat::CSV,
     "id,parent,name\r\n0,,r\r\n\r\n1,0,a\r\n2,1,b\r\r3,1,c\r\n\n4,0,d"},
    {"multi-byte characters, and an error after them", TreeFormat::CSV,
     "id,parent,name\n0,,r\xC3\xA9\n1,0,\xE6\x97\xA5\xE6\x9C\xAC\n2,1,\xF0\x9F\x8C\xB3 tree\n"
     "3,1,\xC3\xA9\xC3\xA9,extra\n"},
    {"quotes inside unquoted fields", TreeFormat::CSV,
     "id,parent,name\n0,,a\"b\n1,0,\"\"\"\n2,0,c\"\"d\"\n3,2,\"x\"\n"},
    {"a column of numbers that turns into text late, with empty cells", TreeFormat::CSV,
     "id,parent,code,score,flag\n0,,007,1.5,\n1,0,12,,x\n2,0,,-3,\n3,1,1e3,4,\n"
     "4,1,n/a,,\n5,4,0,7,\n"},
    {"a wrong number of fields in the last row", TreeFormat::CSV, rows(40, "40,1,late\n")},
    {"a duplicate id late", TreeFormat::CSV, rows(40, "17,2,again,5\n")},
    {"an unknown parent late", TreeFormat::CSV, rows(40, "40,99,lost,5\n")},
    {"an unterminated quote late", TreeFormat::CSV, rows(30, "30,1,\"open\n31,1,x,2\n")},
    {"an id out of range late", TreeFormat::CSV, rows(30, "1e300,1,big,2\n")},
    {"several roots late", TreeFormat::CSV, rows(30, "30,,second,2\n")},
    {"a cycle", TreeFormat::CSV, "id,parent\n0,\n1,3\n2,1\n3,2\n4,0\n"},
    {"string ids and a label column missing", TreeFormat::TSV,
     "key\tparent_id\tweight\nroot\t\t1\na\troot\t2\nb\ta\tx\n\"c\td\"\tb\t3\n"},
    {"a JSON table with strings holding },{ and escapes", TreeFormat::JSON_TABLE,
     "[{\"id\":0,\"parent\":null,\"name\":\"},{\\\"id\\\":9}\"},\n"
     "{\"id\":1,\"parent\":0,\"name\":\"a\\u00e9\",\"size\":3},{\"id\":2,\"parent\":0,"
     "\"size\":true,\"tag\":\"x\"},\n {\"id\":\"3\",\"parent\":1,\"label\":\"[{\",\"tag\":7}]\n"},
    {"a JSON table with an error late", TreeFormat::JSON_TABLE,
     "[{\"id\":0,\"parent\":null},{\"id\":1,\"parent\":0},{\"id\":2,\"parent\":0},"
     "{\"id\":3,\"parent\":1,\"name\":tru}]"},
    {"a JSON table with members that change type and order", TreeFormat::JSON_TABLE,
     "[{\"id\":0,\"parent\":null,\"a\":1,\"b\":false},{\"b\":true,\"id\":1,\"parent\":0,"
     "\"a\":0},{\"id\":2,\"parent\":1,\"c\":\"x\",\"a\":2.5},{\"id\":3,\"parent\":1,\"a\":\"s\","
     "\"b\":0}]"},
};

// No name generator is given, so tests are numbered by their place in CASES. A case inserted in
// the middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Tables, PieceReading, ::testing::ValuesIn(CASES));

// A large table with attributes, read in pieces of a few kilobytes on four
// threads, against one reader.
TEST(PieceReadingLarge, ManyPiecesOfATableWithAttributes) {
  // Each row after the root has a line break inside its quoted name and ends in CRLF. The team
  // column has text in the root row and in row 15000 only; a piece from elsewhere sees just the
  // numbers 0 to 4, yet the column must come out as it does for one reader.
  std::string text = "id,parent,name,size,team\n0,,root,1,a\n";
  for (unsigned i = 1; i < 20000; ++i)
    text += std::to_string(i) + "," + std::to_string(i / 7) + ",\"node\n" + std::to_string(i) +
            "\"," + std::to_string(i % 97) + "," + (i == 15000 ? "text" : std::to_string(i % 5)) +
            "\r\n";
  const std::string whole = imported(text, TreeFormat::CSV, 0, 1);
  // The text is a little over half a megabyte, so even the largest size is far smaller than the
  // whole. EXPECT lets the remaining sizes run after a difference.
  for (std::size_t bytes : {4096u, 10007u, 65536u})
    EXPECT_EQ(imported(text, TreeFormat::CSV, bytes, 4), whole) << bytes;
}

// Every input of the fuzz corpora of the table formats, cut into pieces of
// a few bytes on four threads, gives what one reader gives.
TEST(PieceReadingCorpus, EveryCorpusTableGivesWhatOneReaderGives) {
  const std::pair<const char*, TreeFormat> corpora[] = {
      {"csv", TreeFormat::CSV}, {"tsv", TreeFormat::TSV}, {"json_table", TreeFormat::JSON_TABLE}};
  for (const auto& [folder, format] : corpora) {
    std::vector<std::string> files;
    const std::string path = std::string(VORNIS_FUZZ_CORPUS) + "/" + folder;
    // A folder that cannot be opened leaves the list empty, and the assertion below then fails
    // instead of passing with nothing tested.
    if (DIR* dir = opendir(path.c_str())) {
      while (dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.') files.push_back(path + "/" + entry->d_name);
      closedir(dir);
    }
    ASSERT_FALSE(files.empty()) << path;
    // readdir promises no order; sorting makes runs visit the files alike, so the first failure is
    // the same one each time.
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      const std::string text = testsupport::contentOf(file);
      const std::string whole = imported(text, format, 0, 1);
      // Three bytes is less than the longest UTF-8 character, which takes four, so such a
      // character cannot fit in one piece.
      for (std::size_t bytes : {3u, 16u})
        ASSERT_EQ(imported(text, format, bytes, 4), whole) << "pieces of " << bytes << " bytes";
    }
  }
}

}  // namespace
