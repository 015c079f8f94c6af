// Crowded folders through the built viewer and its navigator: which children
// a folder keeps and what its "K others" group holds, walking into groups and
// back, goto and state through them, and --group off.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <random>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// A file of that size (sparse: nothing is written).
void makeFile(const QString& path, qint64 size) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_TRUE(file.resize(size));
}

std::vector<std::string> labels(const nlohmann::json& state) {
  std::vector<std::string> out;
  for (const auto& l : state["labels"]) out.push_back(l.get<std::string>());
  return out;
}

class ViewerGroups : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }

  // A folder "top" of files f000 .. (sorted by name as the importer reads
  // them) with those sizes.
  QString folder(const std::vector<qint64>& sizes) {
    const QString top = dir.filePath("top");
    QDir().mkpath(top);
    for (std::size_t i = 0; i < sizes.size(); ++i)
      makeFile(top + QString::asprintf("/f%04zu", i), sizes[i]);
    return top;
  }
  ViewerResult run(const QString& input, const QByteArray& script, QStringList extra = {}) {
    const QString path = writeFile(dir.path(), "groups.script", script);
    return runViewer(
        QStringList{"--headless", "--animation-scale", "0", "--script", path, input} + extra,
        dir.path());
  }
  QTemporaryDir dir;
};

TEST_F(ViewerGroups, AFolderKeepsItsLargestFilesInTheirOrderAndGroupsTheRestLast) {
  struct Case {
    const char* what;
    std::vector<qint64> sizes;  // of f0000, f0001, ...
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"all equal: the first ones by name",
       {7, 7, 7, 7, 7, 7, 7, 7},
       {"f0000", "f0001", "f0002", "5 others"}},
      {"one huge file at the end",
       {1, 2, 3, 4, 5, 6, 7, 1 << 30},
       {"f0005", "f0006", "f0007", "5 others"}},
      {"ties at the edge of the kept ones: the earlier name",
       {5, 9, 5, 1, 5, 1, 1, 1},
       {"f0000", "f0001", "f0002", "5 others"}},
      {"random sizes",
       {300, 10, 4000, 20, 500, 60, 70000, 8},
       {"f0002", "f0004", "f0006", "5 others"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(dir.filePath("top")).removeRecursively();
    const ViewerResult result = run(folder(c.sizes), "state\n", {"--group", "3"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<nlohmann::json> states = stateLines(result);
    ASSERT_EQ(states.size(), 1u) << result.out;
    EXPECT_EQ(labels(states[0]), c.shown);
    EXPECT_EQ(states[0]["nodes"], 9) << "the user's tree, without the groups";
  }
}

TEST_F(ViewerGroups, TwoThousandFilesOpenWithAFewChildrenAndAGroupThatLeadsToEveryFile) {
  // Random sizes (fixed seed), named in order, so the importer's order is known.
  std::mt19937 random(2000);
  std::vector<qint64> sizes(2000);
  for (qint64& size : sizes) size = std::uniform_int_distribution<qint64>(1, 5000000)(random);
  const QString top = folder(sizes);
  // The smallest file: grouped at every level until the last one.
  const std::size_t smallest =
      std::size_t(std::min_element(sizes.begin(), sizes.end()) - sizes.begin());
  const std::string smallestName = QString::asprintf("f%04zu", smallest).toStdString();

  // The group's label comes from the opening state: the root keeps what it can label.
  const ViewerResult opening = run(top, "state\n");
  ASSERT_EQ(opening.exitCode, 0) << opening.err;
  ASSERT_EQ(stateLines(opening).size(), 1u) << opening.out;
  const std::string groupLabel = labels(stateLines(opening)[0]).back();
  const ViewerResult result = run(top, "state\nclick " + QByteArray::fromStdString(groupLabel) +
                                           "\nstate\nclimb\nstate\ngoto top/" +
                                           QByteArray::fromStdString(smallestName) + "\nstate\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 4u) << result.out;

  // The root at 800 x 600: at most 100 children and one group, placed last.
  const std::vector<std::string> root = labels(states[0]);
  ASSERT_GE(root.size(), 21u);
  ASSERT_LE(root.size(), 101u);
  EXPECT_EQ(groupLabel, std::to_string(2000 - (root.size() - 1)) + " others");
  EXPECT_EQ(states[0]["nodes"], 2001);
  // The kept files are the largest, in name order.
  std::vector<qint64> sorted = sizes;
  std::sort(sorted.rbegin(), sorted.rend());
  const qint64 smallestKept = sorted[root.size() - 2];
  for (std::size_t i = 0; i + 1 < root.size(); ++i) {
    const int index = QString::fromStdString(root[i]).mid(1).toInt();
    EXPECT_GE(sizes[std::size_t(index)], smallestKept) << root[i];
    if (i > 0) EXPECT_LT(root[i - 1], root[i]);
  }

  // Inside the group: the next largest files, then a few groups of about
  // equal counts that hold the rest (not one group of all but a row).
  EXPECT_EQ(states[1]["centre"]["label"], groupLabel);
  EXPECT_EQ(states[1]["centre"]["path"], nlohmann::json::array({"top"}));
  EXPECT_EQ(states[1]["centre"]["group"], true);
  const std::vector<std::string> inside = labels(states[1]);
  ASSERT_LE(inside.size(), 101u);
  std::size_t files = 0, grouped = 0, groups = 0, largest = 0, least = 2000;
  for (const std::string& name : inside) {
    EXPECT_EQ(std::count(root.begin(), root.end(), name), 0) << name << " is shown twice";
    const auto others = name.find(" others");
    if (others == std::string::npos) {
      ++files;
      EXPECT_EQ(groups, 0u) << name << ": the groups come last";
      continue;
    }
    const std::size_t count = std::stoul(name.substr(0, others));
    ++groups, grouped += count;
    largest = std::max(largest, count), least = std::min(least, count);
  }
  EXPECT_GE(files, 10u);
  EXPECT_GE(groups, 2u);
  EXPECT_EQ(files + grouped, 2000 - (root.size() - 1));
  EXPECT_LE(largest - least, 1u) << "the nested groups hold equal shares";
  EXPECT_LE(largest, 2000 / 8) << "each a small part of the whole";

  // Back at the root, as before.
  EXPECT_EQ(states[2]["centre"]["label"], "top");
  EXPECT_EQ(labels(states[2]), root);

  // goto walks through every group that holds the file; state names its own path.
  EXPECT_EQ(states[3]["centre"]["label"], smallestName);
  EXPECT_EQ(states[3]["centre"]["path"], nlohmann::json::array({"top", smallestName}));
  EXPECT_FALSE(states[3]["centre"].contains("group"));

  // Without grouping, the root shows all 2,000.
  const ViewerResult all = run(top, "state\n", {"--group", "off"});
  ASSERT_EQ(all.exitCode, 0) << all.err;
  ASSERT_EQ(stateLines(all).size(), 1u);
  EXPECT_EQ(labels(stateLines(all)[0]).size(), 2000u);
}

TEST_F(ViewerGroups, BadGroupArgumentsAreRefusedWithTheirText) {
  for (const char* bad : {"0", "-3", "many", "", "12x"}) {
    const ViewerResult result = runViewer({"--headless", "--group", bad}, dir.path());
    EXPECT_EQ(result.exitCode, 2) << bad;
    EXPECT_NE(result.err.find(std::string("--group expects")), std::string::npos) << result.err;
  }
}

}  // namespace
