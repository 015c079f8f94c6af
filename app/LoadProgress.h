#pragma once
#include <vornis/PluginProgress.h>
#include <QElapsedTimer>
#include <functional>
#include <ostream>
#include <string>

class QProgressDialog;
class QWidget;

namespace vornis {

/// The progress of opening a tree, phase by phase ("reading", "parsing",
/// "laying out", "binding", "first frame"), shown in a progress dialog with a
/// cancel button, which Escape presses too (a window), or as lines on a
/// stream (headless). Cancelling stops the load in any phase; the viewer
/// then keeps what it showed. Reports are throttled, so that showing
/// progress costs nothing next to the work. GUI thread only: work on other
/// threads reports through a BackgroundTask.
class LoadProgress : public PluginProgress {
 public:
  /// Lines on out, one per tenth done or phase begun.
  explicit LoadProgress(std::ostream& out);
  /// A dialog over parent (null: a window of its own), shown only when the
  /// work lasts longer than half a second.
  explicit LoadProgress(QWidget* parent);
  ~LoadProgress() override;
  LoadProgress(const LoadProgress&) = delete;
  LoadProgress& operator=(const LoadProgress&) = delete;

  /// Also writes the lines of a stream display to out (a window's --progress).
  void alsoReportTo(std::ostream& lines) { out = &lines; }

  /// Starts a phase; what is opened is named once, in the first phase.
  void phase(const std::string& name);
  ProgressState progress(unsigned long step, unsigned long maxStep) override;
  /// Lets the dialog handle what is pending now (a press on Cancel), then
  /// says whether to go on.
  ProgressState poll();
  /// Ends the display (closes the dialog).
  void finish();

 private:
  void show(int percent);

  std::ostream* out = nullptr;
  QProgressDialog* dialog = nullptr;
  std::string current;
  int lastPercent = -1;
  QElapsedTimer sinceEvents;
};

}  // namespace vornis
