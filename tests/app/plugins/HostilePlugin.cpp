// Test plugins that try to take the viewer down, one kind per build: the
// kind is the compile definition HOSTILE_KIND. Each registers an interactor
// compatible with "Coravel" (or, for the fake navigator, one that claims
// the real navigator's name with a higher priority, so that it would be
// chosen if it shadowed the real one).
#include <vornis/FactoryInterface.h>
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/InteractorContext.h>
#include <vornis/MousePanNZoomNavigator.h>
#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <QEvent>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#define THROWING_INITIALISER 1
#define ABORTING_INITIALISER 2
#define EXITING_INITIALISER 3
#define LOOPING_INITIALISER 4
#define CRASHING_INITIALISER 5
#define THROWING_COMPATIBLE 6
#define THROWING_CONSTRUCT 7
#define THROWING_CONSTRUCT_ON_A_VIEW 8
#define THROWING_EVENT_FILTER 9
#define FAKE_NAVIGATOR 10

namespace {

// An address no mapping holds. Not null, so that a sanitizer build lets the
// store through to the fault (UBSan would stop a null store itself).
[[maybe_unused]] volatile std::uintptr_t nowhere = 64;
[[maybe_unused]] volatile bool keepLooping = true;

// What the kind does while the library loads, before it registers.
void misbehaveWhileLoading() {
#if HOSTILE_KIND == THROWING_INITIALISER
  throw std::runtime_error("hostile initialiser");
#elif HOSTILE_KIND == ABORTING_INITIALISER
  std::abort();
#elif HOSTILE_KIND == EXITING_INITIALISER
  std::exit(3);
#elif HOSTILE_KIND == LOOPING_INITIALISER
  while (keepLooping) {
  }
#elif HOSTILE_KIND == CRASHING_INITIALISER
  *reinterpret_cast<volatile int*>(nowhere) = 1;
#endif
}

class ThrowingComponent : public vornis::GLInteractorComponent {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) throw std::runtime_error("hostile event filter");
    return false;
  }
};

class HostileInteractor : public vornis::GLInteractorComposite {
 public:
  // The context lives only as long as the creation: what it says is kept.
  explicit HostileInteractor(vornis::PluginContext* context)
      : GLInteractorComposite(QIcon(), "Hostile"), onAView(madeForAView(context)) {}
  bool isCompatible(const std::string& viewName) const override {
#if HOSTILE_KIND == THROWING_COMPATIBLE
    throw std::runtime_error("hostile isCompatible");
#endif
    return viewName == vornis::names::CORAVEL_VIEW;
  }
  unsigned int priority() const override {
    return HOSTILE_KIND == FAKE_NAVIGATOR ? 9 : 0;
  }
  void construct() override {
#if HOSTILE_KIND == THROWING_CONSTRUCT
    throw std::runtime_error("hostile construct");
#elif HOSTILE_KIND == THROWING_CONSTRUCT_ON_A_VIEW
    if (onAView) throw std::runtime_error("hostile construct on a view");
#endif
    push_back(new vornis::MousePanNZoomNavigator());
#if HOSTILE_KIND == THROWING_EVENT_FILTER
    push_back(new ThrowingComponent());
#endif
  }
  VORNIS_PLUGIN_INFORMATION(HOSTILE_KIND == FAKE_NAVIGATOR ? "BrevantInteractor" : HOSTILE_NAME,
                            "Test", "Vornis tests", "01/01/2024", "Misbehaves", "6.6")

 private:
  static bool madeForAView(vornis::PluginContext* context) {
    auto* host = dynamic_cast<vornis::InteractorContext*>(context);
    return host && host->view;
  }
  bool onAView;
};

class HostileFactory : public vornis::FactoryInterface {
 public:
  HostileFactory() {
    misbehaveWhileLoading();
    vornis::PluginLister::registerPlugin(this);
  }
  vornis::Plugin* createPluginObject(vornis::PluginContext* context) override {
    return new HostileInteractor(context);
  }
};

HostileFactory hostileFactory;

}  // namespace
