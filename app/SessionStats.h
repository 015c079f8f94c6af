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
/// replaced by the next one. Input that arrives during a camera
/// flight, or whose next frame is one of a flight, is left out: the flight's
/// length is a choice of the animation, not a delay.
class SessionStats : public QObject {
 public:
  explicit SessionStats(GlMainWidget* widget);
  ~SessionStats() override;

  /// {"count":…, "median":…, "p95":…} over the frame times (ms).
  nlohmann::ordered_json frames() const;
  /// {"count":…, "median":…, "max":…} over the input latencies (ms).
  nlohmann::ordered_json inputs() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void frameEnded(double milliseconds);

  GlMainWidget* widget;
  std::vector<double> frameMs, inputMs;
  QElapsedTimer clock;
  qint64 inputArrivedNs = -1;  // the input waiting for its frame; -1 for none
};

}  // namespace vornis
