#pragma once
// Shared by the viewer's test files: temporary folders, state lines, images.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "ViewerRun.h"

namespace vornis::testing {

/// The `state` lines of a run's output, parsed.
inline std::vector<nlohmann::json> stateLines(const ViewerResult& result) {
  std::vector<nlohmann::json> states;
  for (const QString& line : result.linesStartingWith("{"))
    states.push_back(nlohmann::json::parse(line.toStdString()));
  return states;
}

/// The labels from the root down to a node, as `state` gives them.
using Path = std::vector<std::string>;

/// The path of `state`'s centre; empty when it has none.
inline Path centrePath(const nlohmann::json& state) {
  Path labels;
  if (state["centre"].is_null()) return labels;
  for (const auto& label : state["centre"]["path"]) labels.push_back(label);
  return labels;
}

/// How many distinct colours the image has, counting up to limit.
inline size_t distinctColours(const QImage& image, size_t limit = 64) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < limit; ++y)
    for (int x = 0; x < image.width() && colours.size() < limit; ++x)
      colours.insert(image.pixel(x, y) | 0xff000000u);
  return colours.size();
}

/// The share of pixels that differ from the top-left corner's (the background).
inline double drawnShare(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  size_t drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != background;
  return double(drawn) / (double(image.width()) * image.height());
}

}  // namespace vornis::testing
