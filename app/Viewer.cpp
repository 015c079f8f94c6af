#include "Viewer.h"

#include <vornis/CoravelSetup.h>
#include <vornis/CoravelView.h>
#include <vornis/GlMainWidget.h>
#include <vornis/Graph.h>
#include <vornis/Interactor.h>
#include <vornis/TreeImporter.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <iostream>

#include "BackgroundTask.h"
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

Viewer::Viewer()
    : coravel(std::make_unique<CoravelView>()), abandonedCheck(std::make_unique<QTimer>()) {
  abandonedCheck->setInterval(100);
  QObject::connect(abandonedCheck.get(), &QTimer::timeout, [this] { releaseAbandoned(); });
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
  abandoned.clear();  // waits for their steps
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

std::string Viewer::displayName(const std::string& path) {
  if (path.empty()) return "animals.json";
  if (path == "-") return "standard input";
  const std::string name =
      QFileInfo(QDir::cleanPath(QString::fromStdString(path))).fileName().toStdString();
  return name.empty() ? path : name;
}

bool Viewer::show(Import input, const std::string& path, std::string& error,
                  LoadProgress* progress) {
  ImportResult& result = input.result;
  if (!result.ok()) {
    error = result.error.empty() ? path + ": cannot be read as a tree" : result.error;
    return false;
  }
  Incoming incoming;
  incoming.graph.reset(result.graph);
  result.graph = nullptr;
  const std::string name = displayName(path);
  auto cancelled = [&](const char* phase) {
    error = name + ": load cancelled while " + phase;
    return false;
  };
  const double readMs = input.ms;
  if (!layOut(incoming, progress)) return cancelled("laying out");
  if (!bind(incoming, progress)) return cancelled("binding");

  // The interactor's components hold pointers into the old graph: take the
  // interactor off before the view shows the new one, and give it a fresh one.
  QElapsedTimer timer;
  timer.start();
  const std::string interactor = activeName;
  coravel->setInteractor(nullptr);
  active.reset();
  CoravelView::Replaced replaced = coravel->show(*incoming.setup);
  incoming.setup.reset();
  std::unique_ptr<Graph> previous = std::move(shown);
  shown = std::move(incoming.graph);
  const double swapMs = elapsedMs(timer);
  std::string ignored;
  if (!interactor.empty()) activate(interactor, ignored);
  // In a window the first frame shows it; a cancel pressed until then puts
  // back the tree shown before, as it was.
  if (progress && widget()->isVisible()) {
    progress->phase("first frame");
    widget()->draw();
  }
  if (progress && progress->poll() != ProgressState::CONTINUE) {
    coravel->setInteractor(nullptr);
    active.reset();
    coravel->restore(std::move(replaced));
    std::unique_ptr<Graph> dropped = std::move(shown);
    shown = std::move(previous);
    if (!interactor.empty()) activate(interactor, ignored);
    widget()->draw();
    return cancelled(widget()->isVisible() ? "drawing the first frame" : "binding");
  }
  replaced = CoravelView::Replaced();  // the old composite goes before its graph
  previous.reset();

  lastLoadMs = readMs;
  lastBindMs = incoming.bindMs + swapMs;
  lastLayoutMs = incoming.layoutMs;
  shownName = name;
  shownLevels = -1;
  index = TreeIndex(shown.get());
  skipped = result.skippedEntries;
  firstSkipped = result.skipped;
  shownPath = path;
  return true;
}

// The view's set-up prepares the new tree on the side: the one shown stays
// until it is ready.
bool Viewer::layOut(Incoming& incoming, LoadProgress* progress) {
  QElapsedTimer timer;
  timer.start();
  incoming.setup =
      std::make_unique<CoravelSetup>(incoming.graph.get(), widget()->width(), widget()->height());
  incoming.bindMs = elapsedMs(timer);
  if (progress) progress->phase("laying out");
  timer.restart();
  CoravelSetup* setup = incoming.setup.get();
  const bool done =
      runStep([setup](PluginProgress& p) { return setup->layOut(&p); }, progress, incoming);
  incoming.layoutMs = elapsedMs(timer);
  return done;
}

bool Viewer::bind(Incoming& incoming, LoadProgress* progress) {
  if (progress) progress->phase("binding");
  QElapsedTimer timer;
  timer.start();
  CoravelSetup* setup = incoming.setup.get();
  setup->store();
  const bool done = runStep(
      [setup](PluginProgress&) {
        setup->buildArrays();
        return true;
      },
      progress, incoming);
  incoming.bindMs += elapsedMs(timer);
  return done;
}

bool Viewer::runStep(const std::function<bool(PluginProgress&)>& step, LoadProgress* progress,
                     Incoming& incoming) {
  if (!progress) {
    PluginProgress unwatched;
    return step(unwatched);
  }
  auto task = std::make_unique<BackgroundTask>(step);
  if (task->wait(*progress)) return task->succeeded();
  // Cancelled while the step runs: what it uses waits for its end.
  auto left = std::make_unique<Abandoned>();
  left->incoming = std::move(incoming);
  left->task = std::move(task);
  abandoned.push_back(std::move(left));
  abandonedCheck->start();
  return false;
}

void Viewer::releaseAbandoned() {
  abandoned.erase(
      std::remove_if(abandoned.begin(), abandoned.end(),
                     [](const std::unique_ptr<Abandoned>& left) { return left->task->finished(); }),
      abandoned.end());
  if (abandoned.empty()) abandonedCheck->stop();
}

bool Viewer::activate(const std::string& name, std::string& error) {
  QElapsedTimer timer;
  timer.start();
  std::unique_ptr<Interactor> next = InteractorCatalog::create(name, coravel.get(), error);
  if (!next) return false;
  coravel->setInteractor(next.get());
  active = std::move(next);  // the previous one is uninstalled already
  activeName = name;
  lastActivateMs = elapsedMs(timer);
  return true;
}

}  // namespace vornis
