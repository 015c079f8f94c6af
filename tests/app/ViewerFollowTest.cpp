// Following the user through groups and the disk, through the built viewer
// driven line by line on its standard input: the history through groups of
// crowded nodes nested in each other (each group its own step), and --watch
// on folders that were empty and on folders the user moves to after they
// changed.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>

#include "ViewerSession.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

QStringList viewerArguments(const QStringList& extra) {
  return QStringList{"--plugins",
                     VORNIS_PLUGIN_BUILD_DIR,
                     "--interactor",
                     "BrevantInteractor",
                     "--headless",
                     "--animation-scale",
                     "0",
                     "--script",
                     "-"} +
         extra;
}

void touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

std::vector<std::string> labels(const nlohmann::json& state) {
  std::vector<std::string> all;
  for (const auto& label : state["labels"]) all.push_back(label);
  return all;
}

bool hasLabel(const nlohmann::json& state, const std::string& label) {
  const std::vector<std::string> all = labels(state);
  return std::find(all.begin(), all.end(), label) != all.end();
}

// The label of a "K others" child of the centre that no sibling shares (a
// group's nested groups hold equal shares, so most read alike); empty when
// it has none.
std::string groupChild(const nlohmann::json& state) {
  const std::vector<std::string> all = labels(state);
  for (const std::string& label : all)
    if (label.size() > 7 && label.compare(label.size() - 7, 7, " others") == 0 &&
        std::count(all.begin(), all.end(), label) == 1)
      return label;
  return std::string();
}

class ViewerFollow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  QTemporaryDir dir;
};

// A crowded folder kept to 8 children: its 400 files are in groups inside
// groups. Into two of them, then back and forward: each group is a step of
// its own, told apart by the children it shows.
TEST_F(ViewerFollow, BackAndForwardStepThroughEveryGroupInsideAGroup) {
  const QString folder = dir.filePath("crowd");
  for (int i = 0; i < 400; ++i) touch(folder + QString("/f%1.txt").arg(i, 3, 10, QChar('0')));
  Session session(viewerArguments({"--group", "8", folder}));
  const nlohmann::json root = session.state();
  ASSERT_FALSE(root.is_null());
  const std::string outer = groupChild(root);
  ASSERT_FALSE(outer.empty()) << root["labels"].dump();
  const nlohmann::json first = session.state("click " + outer + "\n");
  ASSERT_EQ(first["centre"]["label"], outer);
  const std::string inner = groupChild(first);
  ASSERT_FALSE(inner.empty()) << "no group inside the group: " << first["labels"].dump();
  const nlohmann::json second = session.state("click " + inner + "\n");
  ASSERT_EQ(second["centre"]["label"], inner);
  ASSERT_NE(labels(second), labels(first));

  const struct {
    const char* command;
    const nlohmann::json* expected;
  } steps[] = {
      {"back", &first},     {"back", &root},  {"forward", &first},
      {"forward", &second}, {"back", &first},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.command);
    const nlohmann::json now = session.state(std::string(step.command) + "\n");
    ASSERT_FALSE(now.is_null()) << session.errors().toStdString();
    EXPECT_EQ(now["centre"]["label"], (*step.expected)["centre"]["label"]);
    EXPECT_EQ(labels(now), labels(*step.expected)) << "the same children shown";
  }
}

// --watch on the centre tree/a/b: a folder made there, empty at first, is
// watched, so a file written into it later is read within two seconds; a
// file added under tree/c meanwhile (not watched then) is there once the
// user goes to tree/c.
TEST_F(ViewerFollow, WatchReadsFoldersThatWereEmptyAndFoldersMovedToAfterAChange) {
  const QString folder = dir.filePath("tree");
  for (const char* entry : {"a/b/one.txt", "a/b/empty/", "c/c1.txt"})
    QString(entry).endsWith('/') ? (void)QDir().mkpath(folder + "/" + entry)
                                 : touch(folder + "/" + entry);
  // Made an hour ago, as far as the watch can tell: no change is near the reading.
  for (const char* made : {"", "/a", "/a/b", "/a/b/empty", "/c"})
    std::filesystem::last_write_time(
        (folder + made).toStdString(),
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  Session session(viewerArguments({"--watch", folder}));
  const nlohmann::json start = session.state("goto tree/a/b\n");
  ASSERT_EQ(centrePath(start), (Path{"tree", "a", "b"}));
  ASSERT_TRUE(hasLabel(start, "empty")) << start["labels"].dump();

  // A folder that was there, empty, when the tree was read.
  touch(folder + "/a/b/empty/z1");
  qint64 took = 0;
  nlohmann::json seen = session.waitFor(
      [](const nlohmann::json& s) { return s["centre"]["descendants"] == 3; }, 5000, &took);
  EXPECT_EQ(seen["centre"]["descendants"], 3) << session.errors().toStdString();
  EXPECT_LE(took, 2000) << "read again after " << took << " ms";

  // A folder made while watching, empty, then written into.
  QDir().mkpath(folder + "/a/b/newdir");
  seen = session.waitFor([](const nlohmann::json& s) { return hasLabel(s, "newdir"); }, 5000);
  ASSERT_TRUE(hasLabel(seen, "newdir")) << session.errors().toStdString();
  touch(folder + "/a/b/newdir/z2");
  seen = session.waitFor([](const nlohmann::json& s) { return s["centre"]["descendants"] == 5; },
                         5000, &took);
  EXPECT_EQ(seen["centre"]["descendants"], 5) << session.errors().toStdString();
  EXPECT_LE(took, 2000) << "read again after " << took << " ms";
  const nlohmann::json inside = session.state("goto tree/a/b/newdir\n");
  EXPECT_EQ(labels(inside), (std::vector<std::string>{"z2"}));

  // Elsewhere, in a folder no one watches now: seen once the user goes there.
  touch(folder + "/c/c2.txt");
  session.state("wait 800\n");  // long past the debounce: nothing watched it
  const nlohmann::json there = session.state("goto tree/c\n");
  ASSERT_EQ(centrePath(there), (Path{"tree", "c"}));
  seen =
      session.waitFor([](const nlohmann::json& s) { return hasLabel(s, "c2.txt"); }, 5000, &took);
  EXPECT_EQ(labels(seen), (std::vector<std::string>{"c1.txt", "c2.txt"}))
      << session.errors().toStdString();
  EXPECT_LE(took, 2000) << "read again after " << took << " ms";
  EXPECT_EQ(centrePath(seen), (Path{"tree", "c"})) << "the centre is kept";
}

}  // namespace
