#include "Viewer.h"

#include <vornis/CoravelView.h>
#include <vornis/DisplayTree.h>
#include <vornis/DoubleProperty.h>
#include <vornis/Graph.h>
#include <vornis/Interactor.h>
#include <vornis/TreeImporter.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iostream>

#include "InteractorCatalog.h"
#include "LoadProgress.h"
#include "ViewerState.h"

namespace vornis {
namespace {

const char* const sampleResource = ":/vornis/samples/animals.json";

// The sample from the source tree when it is there (so edits show at once),
// else the copy compiled into the executable (an installed viewer).
ImportResult importSample() {
  if (QFileInfo::exists(QStringLiteral(VORNIS_SAMPLE_FILE))) return importTree(VORNIS_SAMPLE_FILE);
  QFile resource(QString::fromLatin1(sampleResource));
  if (!resource.open(QIODevice::ReadOnly)) {
    ImportResult missing;
    missing.error = std::string(sampleResource) + ": the built-in sample is missing";
    return missing;
  }
  const QByteArray text = resource.readAll();
  return importTreeFromString(std::string_view(text.constData(), static_cast<size_t>(text.size())),
                              TreeFormat::JSON_NESTED, "animals.json");
}

double elapsedMs(const QElapsedTimer& timer) {
  return timer.nsecsElapsed() / 1e6;
}

// A row gives each child at least this many pixels where groups keep it readable.
constexpr double READABLE_CHILD_PX = 12;
// The share of the view's width the opening fit leaves to the drawing.
constexpr double FITTED_SHARE = 0.9;

}  // namespace

Viewer::Viewer() : coravel(std::make_unique<CoravelView>()) {
  // Queued by the view: the failed interactor's call has returned, so it may go.
  QObject::connect(coravel.get(), &View::interactorFailed, coravel.get(),
                   [this](const QString& name, const QString& what) {
                     std::cerr << "vornis: the interactor " << name.toStdString() << " failed ("
                               << what.toStdString() << "); switching to pan and zoom\n";
                     std::string error;
                     if (!activate(InteractorCatalog::fallbackName(), error))
                       std::cerr << "vornis: " << error << '\n';
                     coravel->draw();
                   });
}

void Viewer::reportSkipped(std::ostream& err) const {
  if (skipped == 0) return;
  err << "vornis: " << shownPath << ": " << skipped
      << (skipped == 1 ? " entry could not be read and was left out\n"
                       : " entries could not be read and were left out\n");
  for (const SkippedEntry& entry : firstSkipped)
    err << "vornis:   " << entry.path << ": " << entry.reason << '\n';
  if (firstSkipped.size() < skipped)
    err << "vornis:   and " << skipped - firstSkipped.size() << " more\n";
}

Viewer::~Viewer() {
  coravel->setInteractor(nullptr);
  active.reset();
  coravel->setGraph(nullptr);
  coravel.reset();
  displayed.reset();
}

GlMainWidget* Viewer::widget() const {
  return coravel->getGlMainWidget();
}

unsigned Viewer::readableChildren(int pixels) {
  const int fit = static_cast<int>(std::max(0, pixels) * FITTED_SHARE / READABLE_CHILD_PX);
  return static_cast<unsigned>(std::max(1, fit - 1));  // and the group itself
}

void Viewer::setGrouping(int keep, int pixels) {
  groupSetting = keep < GROUP_AUTO ? GROUP_AUTO : keep;
  groupPixels = pixels;
}

unsigned Viewer::groupedKeep() const {
  return displayed && displayed->grouping() ? displayed->keep() : 0;
}

const DoubleProperty* Viewer::weight() const {
  if (!shown || !shown->existProperty("size")) return nullptr;
  return dynamic_cast<const DoubleProperty*>(shown->getProperty("size"));
}

Graph* Viewer::shownGraph() const {
  return displayed ? displayed->shown() : shown.get();
}

// The display tree of the user's tree, as the grouping setting says.
void Viewer::group(LoadProgress* progress) {
  DisplayTree::Options options;
  options.keep = groupSetting == GROUP_AUTO ? readableChildren(groupPixels)
                                            : static_cast<unsigned>(std::max(0, groupSetting));
  if (const DoubleProperty* ranking = weight())
    options.weight = [ranking](node n) { return ranking->getNodeValue(n); };
  if (progress && options.keep > 0) progress->phase("grouping");
  shownIndex.reset();
  displayed = std::make_unique<DisplayTree>(shown.get(), options);
  if (displayed->grouping()) shownIndex = std::make_unique<TreeIndex>(displayed->shown());
}

// Lays out and shows shownGraph() (the view keeps the previous one until then).
void Viewer::bindShown(LoadProgress* progress) {
  QElapsedTimer timer;
  timer.start();
  if (progress) progress->phase("laying out");
  coravel->setGraph(shownGraph());
  lastLayoutMs = elapsedMs(timer);
}

bool Viewer::regroup(LoadProgress* progress) {
  if (!shown) return false;
  const std::string interactor = activeName;
  coravel->setInteractor(nullptr);
  active.reset();
  std::unique_ptr<DisplayTree> previous = std::move(displayed);
  std::unique_ptr<TreeIndex> previousIndex = std::move(shownIndex);
  group(progress);
  bindShown(progress);
  previous.reset();
  if (!interactor.empty()) {
    std::string ignored;
    activate(interactor, ignored);
  }
  return true;
}

unsigned Viewer::levels() const {
  if (shownLevels < 0) shownLevels = static_cast<int>(ViewerState::levels(shown.get()));
  return static_cast<unsigned>(shownLevels);
}

std::string Viewer::interactorName() const {
  return active ? activeName : std::string();
}

Viewer::Import Viewer::read(const std::string& path, LoadProgress* progress) {
  QElapsedTimer timer;
  timer.start();
  // A folder is read entry by entry; a file is read, then parsed.
  const bool folder =
      !path.empty() && path != "-" && QFileInfo(QString::fromStdString(path)).isDir();
  if (progress) progress->phase(folder ? "reading the folder" : "reading");
  Import input;
  if (path.empty()) {
    input.result = importSample();
  } else {  // the importer names the reason: missing, permission denied, a link loop
    input.result = importTree(path, progress);
  }
  input.ms = elapsedMs(timer);
  return input;
}

bool Viewer::open(const std::string& path, std::string& error, LoadProgress* progress) {
  return show(read(path, progress), path, error, progress);
}

bool Viewer::show(Import input, const std::string& path, std::string& error,
                  LoadProgress* progress) {
  ImportResult& result = input.result;
  if (!result.ok()) {
    error = result.error.empty() ? path + ": cannot be read as a tree" : result.error;
    return false;
  }
  lastLoadMs = input.ms;

  // The interactor's components hold pointers into the old graph: take the
  // interactor off before the graph goes, and give the new graph a fresh one.
  const std::string interactor = activeName;
  coravel->setInteractor(nullptr);
  active.reset();
  std::unique_ptr<DisplayTree> previousDisplay = std::move(displayed);
  std::unique_ptr<TreeIndex> previousIndex = std::move(shownIndex);
  std::unique_ptr<Graph> previous = std::move(shown);
  shown.reset(result.graph);
  group(progress);
  bindShown(progress);
  previousDisplay.reset();
  previous.reset();

  shownName =
      path.empty() ? "animals.json"
      : path == "-"
          ? "standard input"
          : QFileInfo(QDir::cleanPath(QString::fromStdString(path))).fileName().toStdString();
  if (shownName.empty()) shownName = path;
  shownLevels = -1;
  index = TreeIndex(shown.get());
  skipped = result.skippedEntries;
  firstSkipped = result.skipped;
  shownPath = path;
  if (!interactor.empty()) {
    std::string ignored;
    activate(interactor, ignored);
  }
  return true;
}

bool Viewer::activate(const std::string& name, std::string& error) {
  std::unique_ptr<Interactor> next = InteractorCatalog::create(name, coravel.get(), error);
  if (!next) return false;
  coravel->setInteractor(next.get());
  active = std::move(next);  // the previous one is uninstalled already
  activeName = name;
  return true;
}

}  // namespace vornis
