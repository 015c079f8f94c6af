#pragma once
#include <vornis/TreeImporter.h>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TreeIndex.h"

class QTimer;

namespace vornis {

class BackgroundTask;
class CoravelSetup;
class CoravelView;
class GlMainWidget;
class Graph;
class Interactor;
class LoadProgress;
class PluginProgress;

/// What the viewer shows: one tree in a "Coravel" view with one active
/// interactor. Owns the graph, the view and the interactor, and releases
/// them in the safe order (interactor, view, graph).
///
/// Showing a new tree goes in phases, each a small function: the view's
/// set-up ("laying out": the tidy layout and the tree's shape; "binding":
/// the positions stored, the renderer's arrays, the scene), the interactor's
/// activation, then the first frame. With a progress the long steps run on
/// a thread of their own while the GUI thread answers the user, and a
/// cancel in any phase leaves the tree shown before as it was (put back if
/// the new one was shown already).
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
  /// The same as show(read(path, progress), path, error, progress).
  bool open(const std::string& path, std::string& error, LoadProgress* progress = nullptr);

  /// What read() gives: the import and the milliseconds it took.
  struct Import {
    ImportResult result;
    double ms = 0;
  };
  /// The first half of open(): imports path. Touches no viewer, widget or
  /// event loop, so it may run on another thread (progress, when given, is
  /// then told on that thread).
  static Import read(const std::string& path, LoadProgress* progress = nullptr);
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

  CoravelView& view() const { return *coravel; }
  GlMainWidget* widget() const;
  Graph* graph() const { return shown.get(); }
  /// The name of the active interactor; empty when none.
  std::string interactorName() const;
  /// The file name (without folders) of what is shown.
  const std::string& fileName() const { return shownName; }
  /// Levels of the shown tree (1 + the largest depth; 0 when empty),
  /// counted at the first call for each tree.
  unsigned levels() const;
  /// The shape of the shown tree (parents, descendant counts, paths).
  const TreeIndex& tree() const { return index; }
  /// Folder entries that could not be read in the last import, and were left out.
  unsigned skippedEntries() const { return skipped; }
  /// The first of them with the reason each could not be read.
  const std::vector<SkippedEntry>& skippedList() const { return firstSkipped; }
  /// Writes the count and the first paths of the skipped entries to err
  /// (nothing when there are none).
  void reportSkipped(std::ostream& err) const;
  /// Milliseconds spent in the last import; in the view's binding of the
  /// tree shown (properties, positions stored, renderer arrays, scene) and
  /// its layout (the tidy layout and the tree's shape); and in the last
  /// activation of an interactor.
  double loadMs() const { return lastLoadMs; }
  double bindMs() const { return lastBindMs; }
  double layoutMs() const { return lastLayoutMs; }
  double activateMs() const { return lastActivateMs; }

 private:
  /// A tree on its way in: its graph and the view's set-up for it.
  struct Incoming {
    std::unique_ptr<Graph> graph;
    std::unique_ptr<CoravelSetup> setup;
    double bindMs = 0, layoutMs = 0;  // the phases so far
  };
  /// An incoming tree whose load was cancelled while a step still ran for
  /// it on another thread: kept until that step has ended.
  struct Abandoned {
    Incoming incoming;
    std::unique_ptr<BackgroundTask> task;  // destroyed first: it waits
  };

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
  std::unique_ptr<Graph> shown;
  std::unique_ptr<Interactor> active;
  std::string activeName;
  std::string shownName;
  TreeIndex index;
  mutable int shownLevels = -1;  // -1: not counted yet
  unsigned skipped = 0;
  std::vector<SkippedEntry> firstSkipped;
  std::string shownPath;
  double lastLoadMs = 0, lastBindMs = 0, lastLayoutMs = 0, lastActivateMs = 0;
  std::vector<std::unique_ptr<Abandoned>> abandoned;
  std::unique_ptr<QTimer> abandonedCheck;  // releases them once their steps end
};

}  // namespace vornis
