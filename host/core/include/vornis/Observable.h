#pragma once
#include <vornis/Event.h>
#include <functional>
#include <memory>
#include <vector>

namespace vornis {

/// Something that sends events to listeners, and a listener itself
/// (treatEvent). Holding observers (process-wide, nested) queues every event
/// until the last unholdObservers(), which delivers them in the order sent.
/// A listener that is destroyed is removed from every observable it listened
/// to, and queued events for it are dropped.
///
/// Costs: an event sent with no listener is free; otherwise it is delivered
/// to l listeners in O(l), or, held, copied into the queue (amortised O(1)).
/// The release delivers q queued events in O(q times their listeners), with
/// one treatEvents call per listener. Adding and removing a listener are
/// O(listeners of the observable + observables of the listener).
class Observable {
 public:
  Observable() = default;
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;
  /// Sends a DELETED event to the listeners (never queued) and detaches. It
  /// is sent when the derived parts are gone already: a listener may compare
  /// the sender's address, not use it. Also O(queued events) to drop its own.
  virtual ~Observable();

  void addListener(Observable* listener) const;
  void removeListener(Observable* listener) const;
  bool hasListeners() const { return !listeners.empty(); }

  /// Called for every event of an observable this one listens to.
  virtual void treatEvent(const Event& event);
  /// Called once with the batch of events delivered by unholdObservers(),
  /// and with a one-event batch otherwise; the default calls treatEvent.
  virtual void treatEvents(const std::vector<const Event*>& events);

  /// O(1). Nested: only the release of the outermost hold delivers.
  static void holdObservers();
  static void unholdObservers();
  static bool observersHeld();
  /// Runs callback once the last hold is released and the queued events are
  /// delivered (at once when nothing is held): work that must see the state
  /// as of the release, such as a repaint asked for during a hold.
  static void afterRelease(std::function<void()> callback);

 protected:
  /// Delivers now, or queues while observers are held.
  void sendEvent(const Event& event);

 private:
  /// Delivers the events queued during a hold, one batch per listener.
  static void deliver(const std::vector<std::unique_ptr<Event>>& pending);

  mutable std::vector<Observable*> listeners;
  mutable std::vector<const Observable*> observed;
};

}  // namespace vornis
