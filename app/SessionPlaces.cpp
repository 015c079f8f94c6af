/*
 * Stores, for each input, the path of labels to the centre in QSettings and reads it back as a
 * SavedPlace. save() and load() meet through key(), whose empty result means that the input is not
 * kept. Each input has its own sub-group, where the time of leaving decides which entries are
 * dropped.
 */
#include "SessionPlaces.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <utility>
#include <vector>

#include "Viewer.h"

namespace vornis {
namespace {

const char* const GROUP = "places";

}  // namespace

// Hashing gives a name without slashes, which QSettings would take as sub-groups. The path is made
// absolute first, so a relative name and the full one share an entry.
std::string SessionPlaces::key(const std::string& input) {
  if (input == "-") return std::string();
  // The sample has no path of its own.
  const QString path = input.empty() ? QStringLiteral("(sample)")
                                     : QFileInfo(QString::fromStdString(input)).absoluteFilePath();
  return QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().toStdString();
}

void SessionPlaces::save(const Viewer& viewer) {
  const std::string name = key(viewer.inputPath());
  const SavedPlace place = SavedPlace::of(viewer);
  // An empty place leaves an earlier entry as it was.
  if (name.empty() || place.empty()) return;
  QStringList labels;
  for (const std::string& label : place.centrePath().labels())
    labels << QString::fromStdString(label);
  QSettings settings;
  settings.beginGroup(GROUP);
  settings.setValue(QString::fromStdString(name) + "/path",
                    viewer.inputPath().empty()
                        ? QStringLiteral("(sample)")
                        : QFileInfo(QString::fromStdString(viewer.inputPath())).absoluteFilePath());
  settings.setValue(QString::fromStdString(name) + "/centre", labels);
  settings.setValue(QString::fromStdString(name) + "/left",
                    QDateTime::currentDateTimeUtc().toMSecsSinceEpoch());
  // Only the most recent inputs stay.
  const QStringList inputs = settings.childGroups();
  if (inputs.size() > MAX_INPUTS) {
    std::vector<std::pair<qint64, QString>> byAge;
    for (const QString& input : inputs)
      byAge.emplace_back(settings.value(input + "/left").toLongLong(), input);
    std::sort(byAge.begin(), byAge.end());
    // Oldest first: with 203 inputs, indices 0 to 2 go. Adding MAX_INPUTS to i avoids an unsigned
    // subtraction. An entry without a time reads as 0 and goes first.
    for (size_t i = 0; i + MAX_INPUTS < byAge.size(); ++i) settings.remove(byAge[i].second);
  }
  settings.endGroup();
}

SavedPlace SessionPlaces::load(const std::string& input) {
  const std::string name = key(input);
  if (name.empty()) return SavedPlace();
  QSettings settings;
  settings.beginGroup(GROUP);
  const QStringList labels =
      settings.value(QString::fromStdString(name) + "/centre").toStringList();
  settings.endGroup();
  std::vector<std::string> path;
  for (const QString& label : labels) path.push_back(label.toStdString());
  // An input never saved yields an empty list, hence an empty place.
  return path.empty() ? SavedPlace() : SavedPlace::at(path);
}

}  // namespace vornis
