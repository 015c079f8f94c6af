#pragma once
#include <vornis/LayoutChoice.h>
#include <vornis/internal/TreeImporter.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TreeAttributes.h"
#include "TreeIndex.h"

class QTimer;

namespace vornis {

class BackgroundTask;
class TreeStore;
class CoravelSetup;
class CoravelView;
class DisplayTree;
class GlLegend;
class GlScaleBar;
class ViewForeground;
class GlMainWidget;
class NodeColoring;
class Graph;
class Interactor;
class LoadProgress;
class NavigationHistory;
class PluginProgress;
class ViewKeys;

/// What the viewer shows: one tree in a "Coravel" view with one active
/// interactor. Owns the graph, the view and the interactor, and releases
/// them in the safe order (interactor, view, graph).
///
/// Showing a new tree goes in phases, each a small function: the tree's
/// model made aside (its attributes, the tree the view shows), the view's
/// set-up ("laying out": the tidy layout and the tree's shape; "binding":
/// the positions stored, the renderer's arrays), the swap onto the screen,
/// the interactor's activation and the first frame. With a progress the
/// long steps run on a thread of their own while the GUI thread answers the
/// user, and a cancel in any phase leaves the tree shown before as it was
/// (swapped back when the new one was on screen already).
class Viewer {
 public:
  Viewer();
  ~Viewer();
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  /// Imports path (empty: the built-in sample; "-": standard input) and
  /// shows it; the active interactor is created anew for the new graph.
  /// False with the importer's message when the input cannot be read or
  /// progress (when given: told each phase) cancelled it; what was shown stays.
  /// The same as show(read(path, progress, options), path, error, progress).
  bool open(const std::string& path, std::string& error, LoadProgress* progress = nullptr,
            const ImportOptions& options = ImportOptions());

  /// What read() gives: the import and the milliseconds it took.
  struct Import {
    ImportResult result;
    double ms = 0;
    /// When the reading began, in milliseconds since the epoch.
    std::int64_t startedMs = 0;
    /// A store (a folder holding manifest.json) the tree was loaded from
    /// whole: its bars are drawn where it placed them. Null for an import.
    std::shared_ptr<const TreeStore> store;
  };
  /// The first half of open(): imports path (a folder that holds a
  /// manifest.json is a store, loaded whole: importStore). Touches no viewer, widget or
  /// event loop, so it may run on another thread (progress, when given, is
  /// then told on that thread).
  /// options: the format and an attribute table to join (the defaults detect
  /// the format and join nothing).
  static Import read(const std::string& path, LoadProgress* progress = nullptr,
                     const ImportOptions& options = ImportOptions());
  /// The second half of open(): shows what read() gave for path; takes
  /// over its graph. False with the importer's message when it failed, or
  /// when progress was cancelled ("NAME: load cancelled while PHASE").
  bool show(Import input, const std::string& path, std::string& error,
            LoadProgress* progress = nullptr);
  /// Replaces the active interactor by a new one of that name. False with a
  /// message when no interactor has that name. An interactor that fails
  /// later (the view's interactorFailed) is reported on standard error and
  /// replaced by the host's pan-and-zoom navigator, so the view stays usable.
  bool activate(const std::string& name, std::string& error);

  /// How crowded nodes are shown: GROUP_AUTO keeps what a view of the
  /// width given to setGrouping can show readably, GROUP_OFF shows every
  /// child, any other value keeps that many children before grouping.
  static constexpr int GROUP_AUTO = -1;
  static constexpr int GROUP_OFF = 0;
  /// The children a row of pixels wide can show readably: each with a
  /// mark a pointer can hit and at least 12 px of the row, within the
  /// margins of the opening fit; at least 1.
  static unsigned readableChildren(int pixels);
  /// Sets how the next open (or regroup) groups crowded nodes; pixels is
  /// the width of the view for GROUP_AUTO.
  void setGrouping(int keep, int pixels);
  int grouping() const { return groupSetting; }
  /// The children kept before grouping in what is shown now; 0 when
  /// nothing is grouped.
  unsigned groupedKeep() const;
  /// Shows the same tree again grouped as setGrouping says (the view is
  /// bound anew, the navigation starts at the root). False when nothing is shown.
  bool regroup(LoadProgress* progress = nullptr);

  CoravelView& view() const { return *coravel; }
  GlMainWidget* widget() const;
  /// The user's tree, as it was read: what search, paths and counts speak of.
  Graph* graph() const { return shown.get(); }
  /// The tree the view shows: the user's, or its display tree where
  /// crowded nodes are grouped (the same node ids, plus "K others" groups).
  Graph* shownGraph() const;
  /// The display tree behind shownGraph(); null when nothing is shown.
  const DisplayTree* display() const { return displayed.get(); }
  /// The name of the active interactor; empty when none.
  std::string interactorName() const;
  /// The file name (without folders) of what is shown.
  const std::string& fileName() const { return shownName; }
  /// Levels of the shown tree (1 + the largest depth; 0 when empty),
  /// counted at the first call for each tree.
  unsigned levels() const;
  /// The shape of the user's tree (parents, descendant counts, paths).
  const TreeIndex& tree() const { return index; }
  /// The shape of the tree the view shows (groups included): the one a
  /// walk through the view follows. The same as tree() without groups.
  const TreeIndex& shownTree() const { return displayed && shownIndex ? *shownIndex : index; }

  // --- What the tree holds, shown --------------------------------------
  /// The attributes of the shown tree (as its import declared them), with
  /// the weight.
  const TreeAttributes& attributes() const { return treeAttributes; }
  /// Makes the numeric attribute name the weight, whose subtree totals the
  /// status bar, `state` and the children's labels show and which ranks the
  /// children that groups keep (empty: the import's own weight, a folder's
  /// "size"; without one the descendants rank them). Regroups as the new
  /// weight says. False with a message listing the numeric attributes when
  /// there is no such one.
  bool setWeight(const std::string& name, std::string& error);
  /// Colours the nodes by an attribute (empty or "none": the view's own
  /// colours) and shows its legend in the top right corner. False with a
  /// message listing the attributes when there is no such one; what was
  /// shown stays.
  bool colorBy(const std::string& name, std::string& error);
  /// Orders every node's children by key (see ChildSorting: "name", an
  /// attribute, "-" in front for descending; empty or "input" for the input
  /// order), lays the tree out again and keeps the central node's subtree
  /// where it was on screen. False with a message listing the attributes
  /// for an unknown key; nothing changes then.
  bool sortBy(const std::string& key, std::string& error);
  const std::string& colouredBy() const;
  /// Places the tree as choice says (the tidy layout, a phylogram with its
  /// scale bar in the top left corner, or an icicle whose bars are as wide
  /// as their subtrees' weight: the weight's totals, else the number of
  /// nodes, read from this viewer unless the choice brings its own), now
  /// when one is shown (laid out again and fitted), else from the next open on. False with a
  /// message when a phylogram is asked of a tree without branch lengths (it is then drawn by
  /// levels, without a scale bar).
  bool setLayout(const LayoutChoice& choice, std::string& error);
  const LayoutChoice& layout() const;
  /// The phylogram's scale bar (its last frame tells what it showed).
  const GlScaleBar& scaleBar() const { return *lengthBar; }
  const std::string& sortedBy() const { return sortKey; }
  /// Folder entries that could not be read in the last import, and were left out.
  unsigned skippedEntries() const { return skipped; }
  /// The first of them with the reason each could not be read.
  const std::vector<SkippedEntry>& skippedList() const { return firstSkipped; }
  /// The last import's join of an attribute table (its table empty when none).
  const AttributeJoin& attributeJoin() const { return join; }
  /// Writes the count and the first paths of the skipped entries to err
  /// (nothing when there are none), then what the attribute table's join
  /// matched (with the first rows that matched no node) and the import's
  /// warnings.
  void reportSkipped(std::ostream& err) const;
  /// Asks the active interactor's components to rebuild what they copied
  /// from the graph or the view (colours, the children's order), where they
  /// offer it.
  void refreshInteractor();
  /// A further note after the labels of the navigator's nodes ("·  12":
  /// the search matches below a node); empty for none. Null removes it.
  void setLabelNote(std::function<std::string(node)> note) { labelNote = std::move(note); }
  /// The steps of the user's re-centrings (back, forward), kept across refreshes.
  NavigationHistory& history() const { return *navigationHistory; }
  /// The viewer's own keys on the view (history, copy, refresh).
  ViewKeys& keys() const { return *viewKeys; }
  /// The store shown, when the tree came from one; null otherwise.
  const TreeStore* store() const { return shownStore.get(); }
  /// The path given to open() last ("" for the sample, "-" for standard input).
  const std::string& inputPath() const { return shownPath; }
  /// When the reading of what is shown began, in milliseconds since the
  /// epoch: a file or folder changed after it may differ from the tree.
  std::int64_t readStartedMs() const { return readStarted; }
  /// Milliseconds spent in the last import; in the view's binding of the
  /// tree shown (properties, positions stored, renderer arrays, scene) and
  /// its layout (the tidy layout and the tree's shape); and in the last
  /// activation of an interactor.
  double loadMs() const { return lastLoadMs; }
  double bindMs() const { return lastBindMs; }
  double layoutMs() const { return lastLayoutMs; }
  double activateMs() const { return lastActivateMs; }

 private:
  /// Takes the attributes of a new import, and applies the weight and the
  /// children's order chosen for the last tree where the new one has them
  /// (before the tree the view shows is made from it).
  void adoptAttributes(const ImportResult& result);
  /// Colours the newly shown tree as the last one was, where it can be.
  void adoptColouring();
  /// The widget's foreground: the legend while coloured, the scale bar of
  /// a phylogram with lengths, both, or nothing.
  void updateForeground();
  /// The view's labels of the central node's children carry the weight.
  void decorateLabels();
  /// The subtree weights a weighted layout draws, read from this viewer's
  /// tree as it is when the layout runs (the weight's totals; NaN for a
  /// group, and for every node without a weight).
  std::function<double(node)> weightReader();
  /// Lays the shown tree out again as the view's layout says; the navigator
  /// re-centres on its node where it is now.
  void relayoutKeepingPlace();
  /// The weight's total of a child of the centre, as its label's note.
  std::string weightNote(node n) const;
  /// The two halves of reportSkipped(): the skipped entries; the join and warnings.
  void reportSkippedEntries(std::ostream& err) const;
  void reportImport(std::ostream& err) const;

  /// What the viewer holds for one tree: the user's graph first (it goes
  /// last), then all that was made for it. A load makes the next tree's in
  /// one of its own and swaps it with the shown one (swapTree); every member
  /// that belongs to the shown tree has its place here.
  struct TreeState {
    std::unique_ptr<Graph> shown;
    TreeIndex index;
    TreeAttributes treeAttributes;
    std::string importWeight, sortKey;
    std::unique_ptr<DisplayTree> displayed;
    std::unique_ptr<TreeIndex> shownIndex;
    int shownLevels = -1;
    std::string shownName, shownPath;
    unsigned skipped = 0;
    std::vector<SkippedEntry> firstSkipped;
    AttributeJoin join;
    std::vector<std::string> importWarnings;
    std::int64_t readStarted = 0;
  };
  /// A tree on its way in: its state and the view's set-up for it.
  struct Incoming {
    TreeState tree;
    std::unique_ptr<CoravelSetup> setup;
    double bindMs = 0, layoutMs = 0;  // the phases so far
  };
  /// An incoming tree whose load was cancelled while a step still ran for
  /// it on another thread: kept until that step has ended.
  struct Abandoned {
    Incoming incoming;
    std::unique_ptr<BackgroundTask> task;  // destroyed first: it waits
  };
  void swapTree(TreeState& other);
  /// The new tree's state from an import, made in incoming: its attributes
  /// (with the weight and order chosen for the shown one) and the tree the
  /// view shows; the shown tree's stays as it is.
  void prepareTree(ImportResult& result, const std::string& path, TreeState& incoming);
  bool layOut(Incoming& incoming, LoadProgress* progress);
  bool bind(Incoming& incoming, LoadProgress* progress);
  /// Runs step on another thread while progress is shown (here without
  /// progress). False when progress was cancelled first.
  bool runStep(const std::function<bool(PluginProgress&)>& step, LoadProgress* progress,
               Incoming& incoming);
  void releaseAbandoned();
  /// The file name shown for path (without folders).
  static std::string displayName(const std::string& path);

  std::unique_ptr<CoravelView> coravel;
  void bindShown(LoadProgress* progress);
  void group(LoadProgress* progress);

  std::unique_ptr<Graph> shown;
  std::unique_ptr<DisplayTree> displayed;
  std::unique_ptr<TreeIndex> shownIndex;  // of a display tree of its own only
  int groupSetting = GROUP_AUTO;
  int groupPixels = 800;
  std::unique_ptr<Interactor> active;
  std::string activeName;
  std::string shownName;
  TreeIndex index;
  TreeAttributes treeAttributes;
  std::string importWeight, chosenWeight;
  std::unique_ptr<NodeColoring> coloring;
  std::unique_ptr<GlLegend> legend;
  std::unique_ptr<GlScaleBar> lengthBar;
  std::unique_ptr<ViewForeground> foreground;
  std::string sortKey;
  mutable int shownLevels = -1;  // -1: not counted yet
  unsigned skipped = 0;
  std::vector<SkippedEntry> firstSkipped;
  AttributeJoin join;
  std::vector<std::string> importWarnings;
  std::int64_t readStarted = 0;  // ms since the epoch
  std::string shownPath;
  std::shared_ptr<const TreeStore> shownStore;
  /// Before a load: the layout draws a store's bars, or leaves a store's.
  void chooseLayoutFor(const Import& input);
  double lastLoadMs = 0, lastBindMs = 0, lastLayoutMs = 0, lastActivateMs = 0;
  std::vector<std::unique_ptr<Abandoned>> abandoned;
  std::unique_ptr<QTimer> abandonedCheck;  // releases them once their steps end
  std::function<std::string(node)> labelNote;
  std::unique_ptr<NavigationHistory> navigationHistory;
  std::unique_ptr<ViewKeys> viewKeys;  // filters the widget: goes before it
};

}  // namespace vornis
