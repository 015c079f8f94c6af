#include "Viewer.h"

#include <vornis/Camera.h>
#include <vornis/ColorProperty.h>
#include <vornis/CoravelSetup.h>
#include <vornis/CoravelView.h>
#include <vornis/DisplayTree.h>
#include <vornis/DoubleProperty.h>
#include <vornis/GlLabelBoard.h>
#include <vornis/GlLayer.h>
#include <vornis/GlLegend.h>
#include <vornis/GlMainWidget.h>
#include <vornis/GlScaleBar.h>
#include <vornis/GlScene.h>
#include <vornis/Graph.h>
#include <vornis/Interactor.h>
#include <vornis/InteractorComponent.h>
#include <vornis/InteractorComposite.h>
#include <vornis/LayoutProperty.h>
#include <vornis/Names.h>
#include <vornis/NavigationState.h>
#include <vornis/SizeProperty.h>
#include <vornis/StringProperty.h>
#include <vornis/SubtreeExtents.h>
#include <vornis/internal/CladeNames.h>
#include <vornis/internal/StoreImport.h>
#include <vornis/internal/TreeImporter.h>
#include <vornis/internal/TreeStore.h>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "BackgroundTask.h"
#include "ChildSorting.h"
#include "CladeColoring.h"
#include "GroupSummary.h"
#include "InteractorCatalog.h"
#include "LoadProgress.h"
#include "NavigationHistory.h"
#include "NodeColoring.h"
#include "ViewForeground.h"
#include "ViewKeys.h"
#include "ViewerState.h"

namespace vornis {
namespace {

const char* const SAMPLE_RESOURCE = ":/vornis/samples/animals.json";

// The sample from the source tree when it is there (so edits show at once),
// else the copy compiled into the executable (an installed viewer).
ImportResult importSample() {
  if (QFileInfo::exists(QStringLiteral(VORNIS_SAMPLE_FILE))) return importTree(VORNIS_SAMPLE_FILE);
  QFile resource(QString::fromLatin1(SAMPLE_RESOURCE));
  if (!resource.open(QIODevice::ReadOnly)) {
    ImportResult missing;
    missing.error = std::string(SAMPLE_RESOURCE) + ": the built-in sample is missing";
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
// The labels of a crowded row share lines above and under it, each leaning
// on its node's leader: about this many lines' width of labels fit among the
// free room at the opening fit and at a re-centring on the node.
constexpr double LABEL_LINES = 3.2;

}  // namespace

Viewer::Viewer()
    : coravel(std::make_unique<CoravelView>()),
      coloring(std::make_unique<NodeColoring>()),
      legend(std::make_unique<GlLegend>()),
      lengthBar(std::make_unique<GlScaleBar>()),
      foreground(std::make_unique<ViewForeground>()),
      abandonedCheck(std::make_unique<QTimer>()),
      navigationHistory(std::make_unique<NavigationHistory>(*this)),
      viewKeys(std::make_unique<ViewKeys>(*this)) {
  decorateLabels();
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
  reportSkippedEntries(err);
  reportImport(err);
}

void Viewer::reportSkippedEntries(std::ostream& err) const {
  if (skipped == 0) return;
  err << "vornis: " << shownPath << ": " << skipped
      << (skipped == 1 ? " entry could not be read and was left out\n"
                       : " entries could not be read and were left out\n");
  for (const SkippedEntry& entry : firstSkipped)
    err << "vornis:   " << entry.path << ": " << entry.reason << '\n';
  if (firstSkipped.size() < skipped)
    err << "vornis:   and " << skipped - firstSkipped.size() << " more\n";
}

void Viewer::reportImport(std::ostream& err) const {
  if (!join.table.empty()) {
    err << "vornis: " << join.summary() << '\n';
    for (const UnmatchedRow& row : join.unmatched)
      err << "vornis:   " << row.where << ": no node has the key \"" << row.key << "\"\n";
    if (join.unmatched.size() < join.unmatchedRows)
      err << "vornis:   and " << join.unmatchedRows - join.unmatched.size() << " more\n";
  }
  for (const std::string& warning : importWarnings) err << "vornis: " << warning << '\n';
}

Viewer::~Viewer() {
  abandoned.clear();  // waits for their steps
  viewKeys.reset();
  navigationHistory.reset();
  widget()->setForeground(nullptr);
  widget()->getScene()->getLabelBoard().setOverlayDecoration(nullptr);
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

Graph* Viewer::shownGraph() const {
  return displayed ? displayed->shown() : shown.get();
}

// The display tree of the user's tree, as the grouping setting says.
void Viewer::group(LoadProgress* progress) {
  DisplayTree::Options options;
  options.keep = groupSetting == GROUP_AUTO ? readableChildren(groupPixels)
                                            : static_cast<unsigned>(std::max(0, groupSetting));
  // By default a node shows only the children it can label.
  if (groupSetting == GROUP_AUTO) {
    options.labelWidth = GlLabelBoard::sharedLineMeasure();
    options.labelRoom = LABEL_LINES * FITTED_SHARE * std::max(0, groupPixels);
    options.maxLabelWidth = options.labelWidth(std::string(64, 'W'));
  }
  // The weight's subtree totals rank the children; without one, the descendants.
  if (const TreeAttributes::Attribute* weight = treeAttributes.weight())
    options.weight = [this, weight](node n) { return treeAttributes.total(n, *weight); };
  if (progress && options.keep > 0) progress->phase("grouping");
  shownIndex.reset();
  displayed = std::make_unique<DisplayTree>(shown.get(), options);
  if (!displayed->grouping()) return;
  // Grouping has walked the user's tree: the history's first path need not test it again.
  index.knownTree();
  shownIndex = std::make_unique<TreeIndex>(displayed->shown());
  shownIndex->knownTree();
}

// Lays out and shows shownGraph() (the view keeps the previous one until then).
void Viewer::bindShown(LoadProgress* progress) {
  QElapsedTimer timer;
  timer.start();
  if (progress) progress->phase("laying out");
  coravel->setGraph(shownGraph());
  lastLayoutMs = elapsedMs(timer);
  updateForeground();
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
  adoptColouring();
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

Viewer::Import Viewer::read(const std::string& path, LoadProgress* progress,
                            const ImportOptions& options) {
  QElapsedTimer timer;
  timer.start();
  Import input;
  input.startedMs = QDateTime::currentMSecsSinceEpoch();
  // A folder is read entry by entry; a file is read, then parsed.
  const bool folder =
      !path.empty() && path != "-" && QFileInfo(QString::fromStdString(path)).isDir();
  if (folder && TreeStore::isStore(path)) {
    if (progress) progress->phase("reading the store");
    std::string error;
    std::shared_ptr<const TreeStore> store = TreeStore::open(path, error);
    if (store) {
      input.result = importStore(*store, progress);
      if (input.result.ok()) input.store = std::move(store);
    } else {
      input.result.error = error;
    }
    input.ms = elapsedMs(timer);
    return input;
  }
  if (progress) progress->phase(folder ? "reading the folder" : "reading");
  if (path.empty()) {
    input.result = importSample();
  } else {  // the importer names the reason: missing, permission denied, a link loop
    input.result = importTree(path, options, progress);
  }
  // Inner nodes the data left unnamed show their clade; Newick and NEXUS
  // write support values where names would go.
  const TreeFormat format = input.result.format;
  if (input.result.ok())
    CladeNames::apply(input.result.graph,
                      format == TreeFormat::NEWICK || format == TreeFormat::NEXUS);
  input.ms = elapsedMs(timer);
  return input;
}

bool Viewer::open(const std::string& path, std::string& error, LoadProgress* progress,
                  const ImportOptions& options) {
  return show(read(path, progress, options), path, error, progress);
}

std::string Viewer::displayName(const std::string& path) {
  if (path.empty()) return "animals.json";
  if (path == "-") return "standard input";
  const std::string name =
      QFileInfo(QDir::cleanPath(QString::fromStdString(path))).fileName().toStdString();
  return name.empty() ? path : name;
}

void Viewer::swapTree(TreeState& other) {
  std::swap(shown, other.shown);
  std::swap(index, other.index);
  std::swap(treeAttributes, other.treeAttributes);
  std::swap(importWeight, other.importWeight);
  std::swap(sortKey, other.sortKey);
  std::swap(displayed, other.displayed);
  std::swap(shownIndex, other.shownIndex);
  std::swap(shownLevels, other.shownLevels);
  std::swap(shownName, other.shownName);
  std::swap(shownPath, other.shownPath);
  std::swap(skipped, other.skipped);
  std::swap(firstSkipped, other.firstSkipped);
  std::swap(join, other.join);
  std::swap(importWarnings, other.importWarnings);
  std::swap(readStarted, other.readStarted);
}

// Made in the members, which the functions that make it use, with the shown
// tree's state set aside meanwhile; nothing runs the event loop in between.
void Viewer::prepareTree(ImportResult& result, const std::string& path, TreeState& incoming) {
  const std::string chosenOrder = sortKey;
  swapTree(incoming);
  sortKey = chosenOrder;
  shown.reset(result.graph);
  result.graph = nullptr;
  shownLevels = -1;
  index = TreeIndex(shown.get());
  adoptAttributes(result);
  group(nullptr);
  shownName = displayName(path);
  shownPath = path;
  skipped = result.skippedEntries;
  firstSkipped = result.skipped;
  join = result.join;
  importWarnings = result.warnings;
  swapTree(incoming);
}

bool Viewer::show(Import input, const std::string& path, std::string& error,
                  LoadProgress* progress) {
  ImportResult& result = input.result;
  if (!result.ok()) {
    error = result.error.empty() ? path + ": cannot be read as a tree" : result.error;
    return false;
  }
  const std::string name = displayName(path);
  auto cancelled = [&](const char* phase) {
    error = name + ": load cancelled while " + phase;
    return false;
  };
  Incoming incoming;
  if (progress && groupSetting != GROUP_OFF) progress->phase("grouping");
  // A load that fails or is cancelled leaves the layout as it was.
  struct LayoutKept {
    CoravelView& view;
    LayoutChoice before;
    bool kept = false;
    ~LayoutKept() {
      if (!kept) view.setLayoutChoice(before);
    }
  } layoutKept{*coravel, coravel->layoutChoice()};
  chooseLayoutFor(input);
  // A store's bars are drawn where it placed them: nothing is grouped.
  const int grouping = groupSetting;
  if (input.store) groupSetting = GROUP_OFF;
  prepareTree(result, path, incoming.tree);
  incoming.tree.readStarted = input.startedMs;
  groupSetting = grouping;
  if (progress && progress->poll() != ProgressState::CONTINUE) return cancelled("grouping");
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
  swapTree(incoming.tree);  // incoming.tree holds the previous one now
  adoptColouring();
  const double swapMs = elapsedMs(timer);
  std::string ignored;
  if (!interactor.empty()) activate(interactor, ignored);
  // In a window the first frame shows it; a cancel pressed until then puts
  // back the tree shown before, as it was.
  // A cancel pressed already waits for no further frame of the tree it cancels.
  if (progress && widget()->isVisible()) {
    progress->phase("first frame");
    if (progress->state() == ProgressState::CONTINUE) widget()->draw();
  }
  if (progress && progress->poll() != ProgressState::CONTINUE) {
    coravel->setInteractor(nullptr);
    active.reset();
    coravel->restore(std::move(replaced));
    swapTree(incoming.tree);
    adoptColouring();
    if (!interactor.empty()) activate(interactor, ignored);
    widget()->draw();
    return cancelled(widget()->isVisible() ? "drawing the first frame" : "binding");
  }
  replaced = CoravelView::Replaced();  // the old composite goes before its graph
  incoming.tree = TreeState();
  shownStore = std::move(input.store);
  layoutKept.kept = true;
  lastLoadMs = input.ms;
  lastBindMs = incoming.bindMs + swapMs;
  lastLayoutMs = incoming.layoutMs;
  return true;
}

// The view's set-up prepares the new tree on the side: the one shown stays
// until it is ready.
bool Viewer::layOut(Incoming& incoming, LoadProgress* progress) {
  QElapsedTimer timer;
  timer.start();
  Graph* drawn =
      incoming.tree.displayed ? incoming.tree.displayed->shown() : incoming.tree.shown.get();
  // A weighted layout reads its weights here, from the incoming tree's attributes.
  swapTree(incoming.tree);
  incoming.setup = std::make_unique<CoravelSetup>(drawn, widget()->width(), widget()->height(),
                                                  coravel->layoutChoice());
  swapTree(incoming.tree);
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
  // A cancel seen as the phase began stops it here: a step that ends
  // before the first poll would not see it, and the next phase would.
  if (progress->state() != ProgressState::CONTINUE) return false;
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

namespace vornis {

namespace {

// The box of n's subtree as the view draws it; invalid without a layout.
BoundingBox subtreeBox(Graph* graph, node n) {
  if (!graph || !graph->isElement(n)) return BoundingBox();
  SubtreeExtents extents(graph);
  return extents.box(n, dynamic_cast<LayoutProperty*>(graph->getProperty(names::VIEW_LAYOUT)),
                     dynamic_cast<SizeProperty*>(graph->getProperty(names::VIEW_SIZE)),
                     dynamic_cast<DoubleProperty*>(graph->getProperty(names::VIEW_ROTATION)));
}

}  // namespace

// A new tree: the choices made for the last one hold where it has the
// attributes they name.
void Viewer::adoptAttributes(const ImportResult& result) {
  importWeight = result.weight;
  treeAttributes = TreeAttributes(shown.get(), result.attributes, importWeight, index.totals());
  std::string ignored;
  if (!chosenWeight.empty()) treeAttributes.setWeight(chosenWeight, ignored);
  // The order is the user's graph's own, which the tree the view shows follows.
  if (!sortKey.empty() && ChildSorting::valid(treeAttributes, sortKey, ignored))
    ChildSorting::apply(shown.get(), index, treeAttributes, sortKey, ignored);
  else
    sortKey.clear();
}

// The colouring's pointers were into the old graph.
void Viewer::adoptColouring() {
  const std::string coloured = coloring->attribute();
  coloring = std::make_unique<NodeColoring>();
  updateForeground();
  std::string ignored;
  if (!coloured.empty() && treeAttributes.find(coloured)) colorBy(coloured, ignored);
}

const std::string& Viewer::colouredBy() const {
  return coloring->attribute();
}

bool Viewer::setWeight(const std::string& name, std::string& error) {
  if (!treeAttributes.setWeight(name.empty() ? importWeight : name, error)) return false;
  chosenWeight = name;
  // Another weight ranks the children otherwise: the groups are made again.
  if (displayed && displayed->grouping()) {
    const node centre = widget()->navigation().centre();
    regroup();
    if (shownTree().contains(centre) && !displayed->isGroup(centre))
      widget()->navigation().requestCentre(centre);
  } else if (coravel->layoutChoice().kind == LayoutChoice::Kind::WEIGHTED) {
    relayoutKeepingPlace();  // the bars follow the new weight
  }
  widget()->draw();
  return true;
}

bool Viewer::colorBy(const std::string& name, std::string& error) {
  if (!coloring->apply(shownGraph(), treeAttributes, name, error)) return false;
  // Values given to tips (a sample table joined by label) colour the clades
  // whose tips agree.
  const TreeAttributes::Attribute* attribute = treeAttributes.find(name);
  GlLegend::Content key = coloring->legend();
  if (attribute && attribute->type != AttributeType::NUMBER) {
    auto* colours = dynamic_cast<ColorProperty*>(shownGraph()->getProperty(names::VIEW_COLOR));
    if (CladeColoring::spread(shown.get(), colours, NodeColoring::emptyText()) > 0)
      CladeColoring::recount(key, shown.get(), colours);  // the legend counts what is painted
  }
  // A group stands for many values: it takes the colour of "other".
  if (displayed && displayed->grouping() && !coloring->attribute().empty())
    if (auto* colours = dynamic_cast<ColorProperty*>(shownGraph()->getProperty(names::VIEW_COLOR)))
      for (std::size_t k = 0; k < displayed->groupCount(); ++k)
        colours->setNodeValue(displayed->groupAt(k), NodeColoring::other());
  legend->setContent(key);
  updateForeground();
  refreshInteractor();
  widget()->draw();
  return true;
}

std::function<double(node)> Viewer::weightReader() {
  // The weight's subtree totals; a group's (NaN) is its members' sum, and
  // without a weight every node is NaN: the layout counts nodes instead.
  return [this](node n) {
    const TreeAttributes::Attribute* weight = treeAttributes.weight();
    if (!weight || (displayed && displayed->isGroup(n))) return std::nan("");
    return treeAttributes.total(n, *weight);
  };
}

void Viewer::relayoutKeepingPlace() {
  if (!shown) return;
  NavigationState& navigation = widget()->navigation();
  const node centre = navigation.centre();
  coravel->layoutGraph();
  coravel->fitToScene();
  if (active && shownTree().contains(centre)) navigation.requestCentre(centre);
  refreshInteractor();
  updateForeground();
  widget()->draw();
}

bool Viewer::sortBy(const std::string& key, std::string& error) {
  if (!ChildSorting::valid(treeAttributes, key, error)) return false;
  Graph* graph = shown.get();
  // The user keeps their place: a navigator re-centres on the central node
  // in the new layout (its neighbourhood rebuilt in the new order); without
  // one the camera moves by as much as the new layout moves the anchor, and
  // without an anchor the tree is fitted again.
  NavigationState& navigation = widget()->navigation();
  const node centre = navigation.centre();
  Graph* drawn = shownGraph();
  const TreeIndex& walked = shownTree();
  const bool anchored = active && walked.contains(centre);
  const BoundingBox before = anchored ? subtreeBox(drawn, centre) : BoundingBox();
  if (!ChildSorting::apply(graph, index, treeAttributes, key, error)) return false;
  sortKey = key == "input" ? std::string() : key;
  // The tree the view shows takes the new order (its groups last).
  if (displayed) displayed->followOrder();
  coravel->layoutGraph();
  if (anchored && navigation.requestCentre(centre)) return true;
  const BoundingBox after = anchored ? subtreeBox(drawn, centre) : BoundingBox();
  GlLayer* layer = widget()->getScene()->getLayer(names::MAIN_LAYER);
  if (anchored && before.isValid() && after.isValid() && layer) {
    Camera& camera = layer->getCamera();
    camera.setCenter(camera.getCenter() + (after.center() - before.center()));
  } else {
    coravel->fitToScene();
  }
  refreshInteractor();
  widget()->draw();
  return true;
}

const LayoutChoice& Viewer::layout() const {
  return coravel->layoutChoice();
}

bool Viewer::setLayout(const LayoutChoice& asked, std::string& error) {
  LayoutChoice choice = asked;
  if (choice.kind == LayoutChoice::Kind::WEIGHTED && !choice.subtreeWeight)
    choice.subtreeWeight = weightReader();
  const bool changed = choice != coravel->layoutChoice();
  coravel->setLayoutChoice(choice);
  // Laid out anew: the navigator re-centres on its node where it is now.
  if (shown && changed) relayoutKeepingPlace();
  if (shown && choice.kind == LayoutChoice::Kind::PHYLOGRAM && coravel->lengthScale() <= 0) {
    error = "the tree has no branch lengths (\"" + choice.lengths +
            "\"): it is drawn by levels, without a scale";
    return false;
  }
  return true;
}

void Viewer::chooseLayoutFor(const Import& input) {
  LayoutChoice choice = coravel->layoutChoice();
  if (!input.store && !choice.givenSpan) return;
  choice.givenSpan = nullptr;
  if (input.store) {
    choice.kind = LayoutChoice::Kind::WEIGHTED;
    if (!choice.subtreeWeight) choice.subtreeWeight = weightReader();
    // Node i is store id i; x is the bar's centre in the store's units.
    choice.givenSpan = [store = input.store](node n, double& left, double& width) {
      if (n.id >= store->size()) return false;
      const double unit = store->layoutWidth();
      width = store->width(n.id) / unit;
      left = store->x(n.id) / unit - width / 2;
      return true;
    };
  }
  coravel->setLayoutChoice(choice);
}

void Viewer::updateForeground() {
  GlLayer* main = widget()->getScene()->getLayer(names::MAIN_LAYER);
  const double scale =
      coravel->layoutChoice().kind == LayoutChoice::Kind::PHYLOGRAM ? coravel->lengthScale() : 0.0;
  lengthBar->setMeasure(main ? &main->getCamera() : nullptr, main ? scale : 0.0);
  std::vector<GlSimpleEntity*> parts;
  if (!coloring->attribute().empty()) parts.push_back(legend.get());
  if (scale > 0 && main) parts.push_back(lengthBar.get());
  if (parts.empty()) {
    widget()->setForeground(nullptr);
  } else if (parts.size() == 1) {
    widget()->setForeground(parts.front());
  } else {
    foreground->setParts(parts);
    widget()->setForeground(foreground.get());
  }
}

void Viewer::decorateLabels() {
  widget()->getScene()->getLabelBoard().setOverlayDecoration(
      [this](const GlLabelBoard::Candidate& candidate) {
        Graph* graph = shownGraph();
        if (!graph || candidate.owner != graph->getProperty(names::VIEW_LABEL))
          return std::string();
        const node n(candidate.id);
        std::string text = weightNote(n);
        // The second note (search matches below the node) after the first.
        const std::string extra = labelNote ? labelNote(n) : std::string();
        if (!extra.empty()) text += (text.empty() ? " " : "  ") + extra;
        return text;
      });
}

std::string Viewer::weightNote(node n) const {
  const TreeAttributes::Attribute* weight = treeAttributes.weight();
  if (!weight) return std::string();
  const node centre = widget()->navigation().centre();
  const TreeIndex& walked = shownTree();
  if (!walked.contains(n) || !centre.isValid() || walked.parent(n) != centre) return std::string();
  const GroupSummary groups(*this);
  const double total =
      groups.isGroup(n) ? groups.total(n, *weight) : treeAttributes.total(n, *weight);
  return TreeAttributes::shownNumber(total, *weight);
}

void Viewer::refreshInteractor() {
  auto* composite = dynamic_cast<InteractorComposite*>(active.get());
  if (!composite || composite->hasFailed()) return;
  for (InteractorComponent* component : composite->components()) {
    // The navigator rebuilds its neighbourhood, with the graph's colours
    // and children as they are now, through this slot.
    if (component->metaObject()->indexOfSlot("updateNeighborhoodGraph()") < 0) continue;
    try {
      QMetaObject::invokeMethod(component, "updateNeighborhoodGraph", Qt::DirectConnection);
    } catch (const std::exception& e) {
      std::cerr << "vornis: the interactor " << activeName << " failed to refresh (" << e.what()
                << ")\n";
    }
  }
}

}  // namespace vornis
