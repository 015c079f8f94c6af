// A plugin library that registers one algorithm of its own name, loaded by
// one test only: the one about second names (links) of a loaded library.
#include <vornis/Algorithm.h>
#include <vornis/PluginFactory.h>

namespace {

class LinkedAlgorithm : public vornis::Algorithm {
 public:
  using Algorithm::Algorithm;
  VORNIS_PLUGIN_INFORMATION("Test Linked", "Test", "Vornis tests", "2026", "Does nothing.", "1.0")
  std::string resultTypename() const override { return "double"; }
  bool run(std::string&) override { return true; }
};

}  // namespace

VORNIS_REGISTER_PLUGIN(LinkedAlgorithm)
