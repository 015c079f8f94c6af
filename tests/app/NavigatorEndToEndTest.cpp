// The navigator end to end: the built viewer loads the built plugin, shows
// the sample and runs examples/walk.script, which clicks from the root down
// to a leaf and climbs back. The state lines and the snapshots of each step
// are checked against the sample's own structure.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <set>

#include "ViewerTestSupport.h"

using namespace vornis::testing;

namespace {

// Children's names of every node of the sample, by name.
std::map<std::string, std::set<std::string>> sampleChildren() {
  QFile file(QString(VORNIS_EXAMPLES) + "/animals.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::map<std::string, std::set<std::string>> children;
  std::vector<QJsonObject> pending{QJsonDocument::fromJson(file.readAll()).object()};
  while (!pending.empty()) {
    QJsonObject n = pending.back();
    pending.pop_back();
    auto& mine = children[n["name"].toString().toStdString()];
    for (const QJsonValue& c : n["children"].toArray()) {
      mine.insert(c.toObject()["name"].toString().toStdString());
      pending.push_back(c.toObject());
    }
  }
  return children;
}

std::set<std::string> labels(const nlohmann::json& state) {
  std::set<std::string> names;
  for (const auto& l : state["labels"]) names.insert(l.get<std::string>());
  return names;
}

// The depth bar's box colour at level i of 7 on an 800 x 600 snapshot.
enum class Band { GREEN, ORANGE, GREY, OTHER };
Band band(const QImage& shot, int level) {
  const int x = 43 + 100 * level + 20;  // startOffset 43, boxWidth 100
  QRgb p = shot.pixel(x, 599 - 45);
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  if (g > r + 60 && g > b + 60) return Band::GREEN;
  if (r > g + 50 && r > b + 80) return Band::ORANGE;
  if (std::abs(r - g) < 20 && std::abs(g - b) < 20 && r > 120 && r < 230) return Band::GREY;
  return Band::OTHER;
}

class NavigatorEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QTemporaryDir dir;
};

TEST_F(NavigatorEndToEnd, WalkDownToALeafAndClimbBack) {
  const QString script = QString(VORNIS_EXAMPLES) + "/walk.script";
  const ViewerResult result =
      runViewer({"--plugins", VORNIS_PLUGIN_BUILD_DIR, "--interactor", "BrevantInteractor",
                 "--headless", "--animation-scale", "0.05", "--script", script},
                dir.path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const std::vector<nlohmann::json> states = stateLines(result);
  const std::vector<std::string> centres{
      "Animals",  "Chordates", "Mammals",    "Carnivores", "Cats",      "Panthera", "Lion",
      "Panthera", "Cats",      "Carnivores", "Mammals",    "Chordates", "Animals",  "Animals"};
  ASSERT_EQ(states.size(), centres.size()) << result.out;
  const auto children = sampleChildren();
  for (size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + ", centre " + centres[i]);
    EXPECT_EQ(states[i]["interactor"], "BrevantInteractor");
    EXPECT_EQ(states[i]["nodes"], 361);
    EXPECT_EQ(states[i]["levels"], 7);
    // "viewLabelPolygon" carries the labels of the central node's children.
    EXPECT_EQ(labels(states[i]), children.at(centres[i]));
  }
  // Going down zooms in; back at the root the camera frames the root as the
  // opening view did.
  auto zoom = [&](size_t i) { return states[i]["camera"]["zoom"].get<double>(); };
  auto centreX = [&](size_t i) { return states[i]["camera"]["center"][0].get<double>(); };
  EXPECT_GT(zoom(4), zoom(1));
  EXPECT_GT(zoom(6), zoom(4));
  EXPECT_NEAR(zoom(12), zoom(13), 1e-6 * zoom(12));
  EXPECT_NEAR(centreX(12), centreX(13), 1e-3);
  EXPECT_NEAR(zoom(12), zoom(0), 1e-4 * zoom(0));
  EXPECT_NEAR(centreX(12), centreX(0), 1e-2);
  EXPECT_LT(zoom(12), zoom(6));

  // The depth bar: green down to the centre, orange over its subtree, grey beyond.
  const struct {
    const char* file;
    int centreLevel, subtreeDepth;
  } shots[] = {{"walk-0-animals.png", 0, 6},
               {"walk-2-mammals.png", 2, 4},
               {"walk-4-cats.png", 4, 2},
               {"walk-6-lion.png", 6, 0},
               {"walk-12-animals-again.png", 0, 6}};
  for (const auto& s : shots) {
    SCOPED_TRACE(s.file);
    QImage shot(dir.filePath(s.file));
    ASSERT_FALSE(shot.isNull());
    ASSERT_EQ(shot.size(), QSize(800, 600));
    for (int level = 0; level < 7; ++level) {
      const Band expected = level <= s.centreLevel                    ? Band::GREEN
                            : level <= s.centreLevel + s.subtreeDepth ? Band::ORANGE
                                                                      : Band::GREY;
      EXPECT_EQ(band(shot, level), expected) << "level " << level;
    }
    EXPECT_GT(distinctColours(shot), 8u);
  }
}

}  // namespace
