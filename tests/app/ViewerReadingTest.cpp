// Crowded trees nobody here wrote, read off the built viewer's pictures by
// tesseract: a folder of 945 real Debian names (this system's
// /usr/share/doc, files of random sizes) and Python's class hierarchy with
// a few large packages. At 800 x 600 the navigator keeps the children it
// can label, labels every one of them, groups the rest, and what it labels
// reads.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <iostream>
#include <random>
#include <set>

#include "GeneratedTrees.h"
#include "LabelReading.h"
#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

class ViewerReading : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveTesseract()) GTEST_SKIP() << "tesseract is not installed (scripts/deps)";
    ASSERT_TRUE(dir.isValid());
  }
  ViewerResult run(const QString& tree, const QByteArray& script) {
    const QString path = writeFile(dir.path(), "read.script", script);
    return runViewer(
        {"--headless", "--animation-scale", "0", "--size", "800x600", "--script", path, tree},
        dir.path());
  }
  QTemporaryDir dir;
};

// The children the navigator labels: every drawn label but the centre's
// and the groups'.
int childLabels(const nlohmann::json& state) {
  int count = 0;
  for (const auto& label : state["drawn"]) {
    const std::string node = label["node"];
    const bool group = node.size() > 7 && node.compare(node.size() - 7, 7, " others") == 0;
    count += node != state["centre"]["label"] && !group;
  }
  return count;
}

// The number of names of the documentation folder's test: a Debian
// system's /usr/share/doc holds about that many.
constexpr int DOCUMENTATION_NAMES = 945;

// DOCUMENTATION_NAMES real Debian names, the same on any machine with the
// same packages: /usr/share/doc's entries, sorted, evenly sampled when
// there are more; on a smaller system completed by the names of the
// installed packages (sorted, the first ones not there yet). Empty when
// there are not enough.
QStringList documentationNames() {
  QStringList names =
      QDir("/usr/share/doc").entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
  if (names.size() > DOCUMENTATION_NAMES) {
    QStringList sampled;
    for (int i = 0; i < DOCUMENTATION_NAMES; ++i)
      sampled << names[int(qint64(i) * names.size() / DOCUMENTATION_NAMES)];
    return sampled;
  }
  std::set<QString> have(names.begin(), names.end());
  QProcess query;
  query.start("dpkg-query", {"-W", "-f=${Package}\\n"});
  query.waitForFinished(30000);
  QStringList packages = QString::fromUtf8(query.readAllStandardOutput()).split('\n');
  packages.sort();
  for (const QString& package : packages) {
    if (names.size() == DOCUMENTATION_NAMES) break;
    if (!package.isEmpty() && have.insert(package).second) names << package;
  }
  names.sort();
  return names.size() == DOCUMENTATION_NAMES ? names : QStringList();
}

bool drawsGroup(const nlohmann::json& state) {
  for (const auto& label : state["drawn"])
    if (label["node"] == state["labels"].back()) return true;
  return false;
}

TEST_F(ViewerReading, AFolderOfTheSystemsDocumentationNamesReadsAtItsRoot) {
  const QStringList names = documentationNames();
  ASSERT_EQ(names.size(), DOCUMENTATION_NAMES) << "Debian's names: /usr/share/doc and dpkg";
  const QString top = dir.filePath("doc");
  ASSERT_TRUE(QDir().mkpath(top));
  std::mt19937 random(945);
  for (const QString& name : names) {
    QFile file(top + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    file.resize(std::uniform_int_distribution<qint64>(100, 2000000)(random));
  }
  const ViewerResult result = run(top, "snapshot root.png\nstate\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 1u);
  const nlohmann::json& state = states[0];
  const std::string group = state["labels"].back();
  EXPECT_EQ(group, std::to_string(names.size() - (state["labels"].size() - 1)) + " others");
  EXPECT_TRUE(drawsGroup(state)) << "the group is labelled";
  EXPECT_GE(childLabels(state), 20);
  const int kept = int(state["labels"].size()) - 1;
  EXPECT_GE(childLabels(state), 0.9 * kept)
      << "the kept children are the ones that can be labelled";
  const Reading reading = readLabels(QImage(dir.filePath("root.png")), state["drawn"], "doc");
  std::cout << "doc: " << names.size() << " entries, " << childLabels(state)
            << " children labelled; tesseract read " << reading.read << " of " << reading.labels
            << " labels\n";
  EXPECT_GE(reading.share(), 0.9) << reading.read << " of " << reading.labels << " read; missed "
                                  << ::testing::PrintToString(reading.missed);
}

TEST_F(ViewerReading, PythonsClassHierarchyReadsAtTheRootAndAtException) {
  const QString tree = dir.filePath("classes.json");
  std::string error;
  ASSERT_TRUE(writeClassTree(tree, error, {"numpy", "pandas"})) << error;
  const ViewerResult result = run(tree,
                                  "snapshot root.png\nstate\n"
                                  "goto object/BaseException/Exception\n"
                                  "snapshot exception.png\nstate\n");
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  ASSERT_EQ(states.size(), 2u);
  // Crowded at both places: the view keeps some children and groups the others.
  for (const nlohmann::json& state : states) {
    EXPECT_LE(state["labels"].size(), 101u);
    const std::string last = state["labels"].back();
    EXPECT_NE(last.find(" others"), std::string::npos) << last;
  }
  EXPECT_GT(std::stoi(states[0]["labels"].back().get<std::string>()), 900)
      << "over a thousand classes at the root";
  EXPECT_GT(std::stoi(states[1]["labels"].back().get<std::string>()), 50);
  EXPECT_EQ(states[1]["centre"]["path"],
            nlohmann::json::array({"object", "BaseException", "Exception"}));
  const char* shots[] = {"root.png", "exception.png"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(shots[i]);
    const nlohmann::json& state = states[i];
    EXPECT_GE(childLabels(state), 5);
    const Reading reading =
        readLabels(QImage(dir.filePath(shots[i])), state["drawn"], state["centre"]["label"]);
    std::cout << shots[i] << ": " << childLabels(state) << " children labelled; tesseract read "
              << reading.read << " of " << reading.labels << " labels\n";
    EXPECT_GE(reading.share(), 0.9) << reading.read << " of " << reading.labels << " read; missed "
                                    << ::testing::PrintToString(reading.missed);
  }
}

}  // namespace
