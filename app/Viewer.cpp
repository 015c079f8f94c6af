#include "Viewer.h"

#include <vornis/CoravelView.h>
#include <vornis/Graph.h>
#include <vornis/Interactor.h>
#include <vornis/internal/TreeImporter.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
}

GlMainWidget* Viewer::widget() const {
  return coravel->getGlMainWidget();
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
  QElapsedTimer timer;

  // The interactor's components hold pointers into the old graph: take the
  // interactor off before the graph goes, and give the new graph a fresh one.
  const std::string interactor = activeName;
  coravel->setInteractor(nullptr);
  active.reset();
  std::unique_ptr<Graph> previous = std::move(shown);
  shown.reset(result.graph);
  timer.start();
  if (progress) progress->phase("laying out");
  coravel->setGraph(shown.get());
  lastLayoutMs = elapsedMs(timer);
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
