// Inputs as people have them, through the built viewer: a folder's du and
// ncdu listings reached by the folder's own paths, and the tree files of
// Debian's Biopython test data (several trees per file, trees wrapped at
// a fixed width, PAML's counts line).
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

const QString BIOPYTHON_TESTS = "/usr/share/doc/python-biopython-doc/Tests";

class ViewerRealInputs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(VORNIS_PLUGIN_BUILD_DIR "/libBrevantInteractor.so"))
      GTEST_SKIP() << "the navigator plugin is not built";
    ASSERT_TRUE(dir.isValid());
  }
  QStringList arguments(const QStringList& extra) const {
    return QStringList{"--plugins",
                       VORNIS_PLUGIN_BUILD_DIR,
                       "--interactor",
                       "BrevantInteractor",
                       "--headless",
                       "--animation-scale",
                       "0"} +
           extra;
  }
  // The state lines of a run whose script is the given lines; fails the
  // test when the viewer does not end well.
  std::vector<nlohmann::json> states(const QStringList& options, const QString& input,
                                     const QByteArray& script, std::string* err = nullptr) {
    const QString file = writeFile(dir.path(), "run.script", script);
    const ViewerResult result =
        runViewer(arguments(options + QStringList{"--script", file, input}), dir.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    if (err) *err = result.err;
    return stateLines(result);
  }
  int shell(const QString& command) {
    return std::system(("cd '" + dir.path() + "' && " + command).toLocal8Bit().constData());
  }
  QTemporaryDir dir;
};

// du -ab and ncdu -o name the root by the path they were given; the view
// labels it as the folder read directly ("top") and goto takes the full
// path, labels from the root, or the path's end, on all three.
TEST_F(ViewerRealInputs, AFoldersListingsAreReachedByItsPaths) {
  ASSERT_EQ(shell("mkdir -p top/git/contrib/hooks top/bash && echo x > top/git/contrib/hooks/a && "
                  "echo y > top/bash/README"),
            0);
  const QString top = dir.filePath("top");
  ASSERT_EQ(shell("du -ab '" + top + "' > du.txt && ncdu -0 -o ncdu.json '" + top + "'"), 0)
      << "du and ncdu (scripts/deps)";
  const QByteArray script = "state\ngoto " + top.toUtf8() + "/git/contrib\nstate\n" +
                            "goto top/bash\nstate\ngoto " + top.toUtf8() + "\nstate\n";
  for (const QString& input : {top, dir.filePath("du.txt"), dir.filePath("ncdu.json")}) {
    SCOPED_TRACE(input.toStdString());
    const std::vector<nlohmann::json> seen = states({}, input, script);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(centrePath(seen[0]), Path{"top"});
    EXPECT_EQ(centrePath(seen[1]), (Path{"top", "git", "contrib"}));
    EXPECT_EQ(centrePath(seen[2]), (Path{"top", "bash"}));
    EXPECT_EQ(centrePath(seen[3]), Path{"top"});
    if (input != top) {
      EXPECT_EQ(seen[0]["centre"]["attributes"]["path"], top.toStdString());
    }
    // --goto in the README's form opens there.
    const std::vector<nlohmann::json> opened =
        states({"--goto", top + "/git/contrib/hooks"}, input, "state\n");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(centrePath(opened[0]), (Path{"top", "git", "contrib", "hooks"}));
  }
  // A path beside the root's is still refused, naming the root.
  const QString file = writeFile(dir.path(), "bad.script", "goto /elsewhere/git\n");
  const ViewerResult bad =
      runViewer(arguments({"--script", file, dir.filePath("ncdu.json")}), dir.path());
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("the root is \"top\""), std::string::npos) << bad.err;
}

struct TreeFile {
  const char* file;     // under Biopython's Tests
  const char* label;    // a node the file's tree holds
  const char* message;  // on standard error
};

TEST_F(ViewerRealInputs, BiopythonsTreeFilesOpenWithTheirFirstTree) {
  if (!QFileInfo::exists(BIOPYTHON_TESTS))
    GTEST_SKIP() << "python-biopython-doc (scripts/deps) is not installed";
  const TreeFile cases[] = {
      {"TreeConstruction/trees.tre", "Epsilon",
       "3 trees; showing the first; the others start on lines 2, 3"},
      {"Phylip/horses.tree", "Archaeohip",
       "2 trees; showing the first; the other starts on line 4"},
      {"Nexus/int_node_labels.nwk", "Ginkgo", ""},  // "Gink" and "go" on two lines
      {"PAML/Trees/species.tree", "Pongo pygm", "the first line \"5  1\" holds counts"},
  };
  for (const TreeFile& c : cases) {
    SCOPED_TRACE(c.file);
    std::string err;
    const std::vector<nlohmann::json> seen =
        states({}, BIOPYTHON_TESTS + "/" + c.file, QByteArray("where ") + c.label + "\n", &err);
    if (*c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    } else {
      EXPECT_EQ(err.find(c.file), std::string::npos) << err;
    }
    ASSERT_EQ(seen.size(), 1u) << err;
    EXPECT_EQ(seen[0]["path"].back(), c.label);
  }
}

}  // namespace
