#include <vornis/Observable.h>

#include <algorithm>
#include <memory>
#include <unordered_map>

namespace vornis {

namespace {

// One delivery in progress: the listeners still to call and, for a held
// batch, the events of each. Destructors null out what they take away, so
// a listener that deletes another listener or a sender leaves nothing
// dangling behind.
struct Delivery {
  std::vector<Observable*> targets;
  std::vector<std::vector<const Event*>> batches;
};

struct ObserverState {
  unsigned int holdDepth = 0;
  std::vector<std::unique_ptr<Event>> queue;
  std::vector<Delivery*> deliveries;
  std::vector<std::function<void()>> afterRelease;
};

// Never destroyed: observables that die during static destruction still
// find it.
ObserverState& state() {
  static ObserverState* s = new ObserverState;
  return *s;
}

class DeliveryScope {
 public:
  explicit DeliveryScope(Delivery& d) { state().deliveries.push_back(&d); }
  ~DeliveryScope() { state().deliveries.pop_back(); }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

template <typename V, typename X>
void eraseValue(V& v, const X& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

void deliverNow(const std::vector<Observable*>& listeners, const Event& event) {
  Delivery d;
  d.targets = listeners;
  DeliveryScope scope(d);
  for (std::size_t i = 0; i < d.targets.size(); ++i) {
    if (Observable* target = d.targets[i]) target->treatEvents({&event});
  }
}

}  // namespace

Observable::~Observable() {
  if (!listeners.empty()) deliverNow(listeners, Event(this, Event::Kind::DELETED));
  for (const Observable* o : observed) eraseValue(o->listeners, this);
  for (Observable* l : listeners) eraseValue(l->observed, this);
  ObserverState& s = state();
  s.queue.erase(
      std::remove_if(s.queue.begin(), s.queue.end(),
                     [this](const std::unique_ptr<Event>& e) { return e->sender() == this; }),
      s.queue.end());
  for (Delivery* d : s.deliveries) {
    std::replace(d->targets.begin(), d->targets.end(), this, static_cast<Observable*>(nullptr));
    for (auto& batch : d->batches)
      batch.erase(std::remove_if(batch.begin(), batch.end(),
                                 [this](const Event* e) { return e->sender() == this; }),
                  batch.end());
  }
}

void Observable::addListener(Observable* listener) const {
  if (!listener || std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
    return;
  listeners.push_back(listener);
  listener->observed.push_back(this);
}

void Observable::removeListener(Observable* listener) const {
  auto it = std::find(listeners.begin(), listeners.end(), listener);
  if (it == listeners.end()) return;
  listeners.erase(it);
  auto back = std::find(listener->observed.begin(), listener->observed.end(), this);
  if (back != listener->observed.end()) listener->observed.erase(back);
}

void Observable::treatEvent(const Event&) {}

void Observable::treatEvents(const std::vector<const Event*>& events) {
  for (const Event* e : events) treatEvent(*e);
}

void Observable::holdObservers() {
  ++state().holdDepth;
}

void Observable::deliver(const std::vector<std::unique_ptr<Event>>& pending) {
  // One batch per listener, in the order each listener was first concerned;
  // within a batch the events keep the order in which they were sent.
  Delivery d;
  std::unordered_map<Observable*, std::size_t> index;
  for (const auto& event : pending) {
    for (Observable* l : event->sender()->listeners) {
      auto found = index.emplace(l, d.targets.size());
      if (found.second) {
        d.targets.push_back(l);
        d.batches.emplace_back();
      }
      d.batches[found.first->second].push_back(event.get());
    }
  }
  DeliveryScope scope(d);
  for (std::size_t i = 0; i < d.targets.size(); ++i) {
    Observable* target = d.targets[i];
    if (!target || d.batches[i].empty()) continue;
    std::vector<const Event*> batch = d.batches[i];
    target->treatEvents(batch);
  }
}

void Observable::unholdObservers() {
  ObserverState& s = state();
  if (s.holdDepth == 0 || --s.holdDepth > 0) return;
  std::vector<std::unique_ptr<Event>> pending;
  pending.swap(s.queue);
  if (!pending.empty()) deliver(pending);
  // A listener may have held again while handling its batch: the callbacks
  // then wait for that release.
  if (s.holdDepth > 0) return;
  std::vector<std::function<void()>> callbacks;
  callbacks.swap(s.afterRelease);
  for (auto& callback : callbacks) callback();
}

void Observable::afterRelease(std::function<void()> callback) {
  if (!callback) return;
  if (state().holdDepth == 0) {
    callback();
    return;
  }
  state().afterRelease.push_back(std::move(callback));
}

bool Observable::observersHeld() {
  return state().holdDepth > 0;
}

void Observable::sendEvent(const Event& event) {
  if (listeners.empty()) return;
  ObserverState& s = state();
  if (s.holdDepth > 0) {
    s.queue.push_back(event.clone());
    return;
  }
  deliverNow(listeners, event);
}

}  // namespace vornis
