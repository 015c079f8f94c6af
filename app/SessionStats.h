#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <nlohmann/json.hpp>
#include <vector>

namespace vornis {

class GlMainWidget;

/// How long frames and answers to input take over a session, for --stats.
///
/// Frames: every frame the widget paints (frameDrawn). Inputs: from a mouse,
/// wheel or key event's arrival at the widget (an application-wide filter,
/// so before any interactor sees it) to the end of the next frame painted,
/// the first that can show its effect; an input that leads to no frame is
/// replaced by the next one, or forgotten when input goes elsewhere (another
/// widget, a dialog). Input that arrives during a camera flight, or whose
/// next frame is one of a flight, is left out: the flight's length is a
/// choice of the animation, not a delay; so is input while a modal dialog is
/// open, and an input waiting when one opens (the dialog's time is the
/// user's).
///
/// Re-centrings: from the press or key that re-centres (or the request of
/// a command, NavigationState::requestCentre) to the end of the first frame
/// of the flight it starts. To see a request
/// before the navigator serves it, the stats must exist before the
/// navigating interactor is activated (slots run in the order connected);
/// they count from start() on.
class SessionStats : public QObject {
 public:
  explicit SessionStats(GlMainWidget* widget);
  ~SessionStats() override;
  /// Counts what happens from now on.
  void start();

  /// {"count":…, "median":…, "p95":…} over the frame times (ms).
  nlohmann::ordered_json frames() const;
  /// {"count":…, "median":…, "max":…} over the input latencies (ms).
  nlohmann::ordered_json inputs() const;
  /// {"count":…, "median":…, "max":…} over the re-centring latencies (ms).
  nlohmann::ordered_json recentres() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void frameEnded(double milliseconds);
  void forgetWaiting();
  qint64 now() const { return clock.nsecsElapsed(); }

  GlMainWidget* widget;
  bool counting = false;
  std::vector<double> frameMs, inputMs, recentreMs;
  QElapsedTimer clock;
  qint64 inputArrivedNs = -1;  // the input waiting for its frame; -1 for none
  qint64 requestedNs = -1;     // a re-centring request being served; -1 for none
  qint64 pressedNs = -1;       // the last press or key on the view, until a flight
};

}  // namespace vornis
