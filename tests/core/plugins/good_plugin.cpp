// A plugin library that registers one algorithm while it loads.
#include <vornis/Algorithm.h>
#include <vornis/DoubleProperty.h>
#include <vornis/PluginFactory.h>

namespace {

class ConstantAlgorithm : public vornis::Algorithm {
 public:
  using Algorithm::Algorithm;
  VORNIS_PLUGIN_INFORMATION("Test Constant", "Test", "Vornis tests", "2026",
                            "Sets every node to 7.", "2.3")
  std::string resultTypename() const override { return "double"; }
  bool run(std::string&) override {
    // The cast is unchecked: it relies on result being a DoubleProperty, in step with the "double"
    // that resultTypename() names, so the two have to be changed together.
    static_cast<vornis::DoubleProperty*>(result)->setAllNodeValue(7);
    return true;
  }
};

}  // namespace

VORNIS_REGISTER_PLUGIN(ConstantAlgorithm)
