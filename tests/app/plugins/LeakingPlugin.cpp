// A test plugin for the leak check: two interactors that differ in one
// thing only. "LeakingInteractor"'s component allocates 1000 bytes on every
// mouse press and drops them; "TidyInteractor"'s does not allocate. Both
// get the presses through Qt's event dispatch, as every component does, so
// a leak checker that ignored allocations made under Qt would miss the leak.
#include <vornis/FactoryInterface.h>
#include <vornis/GLInteractorComponent.h>
#include <vornis/GLInteractorComposite.h>
#include <vornis/Names.h>
#include <vornis/PluginLister.h>
#include <QEvent>
#include <cstring>

namespace {

// Keeps the compiler from dropping the allocation it can see is unused.
void* volatile lastAllocation = nullptr;

class PressComponent : public vornis::GLInteractorComponent {
 public:
  explicit PressComponent(bool leaks) : leaks(leaks) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (leaks && event->type() == QEvent::MouseButtonPress) {
      char* bytes = new char[1000];
      std::memset(bytes, 1, 1000);
      lastAllocation = bytes;
      lastAllocation = nullptr;  // the only pointer to it goes: leaked
    }
    return false;
  }

 private:
  bool leaks;
};

class PressInteractor : public vornis::GLInteractorComposite {
 public:
  explicit PressInteractor(bool leaks)
      : GLInteractorComposite(QIcon(), leaks ? "Leaking" : "Tidy"), leaks(leaks) {}
  bool isCompatible(const std::string& viewName) const override {
    return viewName == vornis::names::CORAVEL_VIEW;
  }
  void construct() override { push_back(new PressComponent(leaks)); }
  VORNIS_PLUGIN_INFORMATION(leaks ? "LeakingInteractor" : "TidyInteractor", "Test", "Vornis tests",
                            "01/01/2024", "Presses, with or without a leak", "1.0")

 private:
  bool leaks;
};

class PressInteractorFactory : public vornis::FactoryInterface {
 public:
  explicit PressInteractorFactory(bool leaks) : leaks(leaks) {
    vornis::PluginLister::registerPlugin(this);
  }
  vornis::Plugin* createPluginObject(vornis::PluginContext*) override {
    return new PressInteractor(leaks);
  }

 private:
  bool leaks;
};

PressInteractorFactory leakingFactory(true), tidyFactory(false);

}  // namespace
