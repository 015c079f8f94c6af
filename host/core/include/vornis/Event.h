#pragma once
#include <memory>

namespace vornis {

class Observable;

/// A notification sent by an Observable to its listeners. Subclasses
/// (GraphEvent, PropertyEvent) say what changed.
class Event {
 public:
  enum class Kind { MODIFIED, DELETED, INFORMATION };

  Event(Observable* sender, Kind kind) : eventSender(sender), eventKind(kind) {}
  virtual ~Event() = default;

  Observable* sender() const { return eventSender; }
  Kind kind() const { return eventKind; }
  /// A copy of the whole event, used to queue it while observers are held.
  virtual std::unique_ptr<Event> clone() const { return std::make_unique<Event>(*this); }

 private:
  Observable* eventSender;
  Kind eventKind;
};

}  // namespace vornis
