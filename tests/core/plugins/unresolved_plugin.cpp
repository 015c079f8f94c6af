// A library that needs a function nobody defines: it links, but cannot be
// loaded with all its symbols resolved.
#include <vornis/FactoryInterface.h>
#include <vornis/PluginLister.h>

extern "C" int vornisTestFunctionThatDoesNotExist();

namespace {
struct Registrar {
  Registrar() {
    if (vornisTestFunctionThatDoesNotExist() == 1) vornis::PluginLister::registerPlugin(nullptr);
  }
};
Registrar registrar;
}  // namespace
