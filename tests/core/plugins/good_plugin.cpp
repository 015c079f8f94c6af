// A plugin library that registers one algorithm while it loads.
#include <vornis/Algorithm.h>
#include <vornis/DoubleProperty.h>
#include <vornis/FactoryInterface.h>
#include <vornis/PluginLister.h>

namespace {

class ConstantAlgorithm : public vornis::Algorithm {
 public:
  using Algorithm::Algorithm;
  std::string name() const override { return "Test Constant"; }
  std::string info() const override { return "Sets every node to 7."; }
  std::string release() const override { return "2.3"; }
  std::string resultTypename() const override { return "double"; }
  bool run(std::string&) override {
    // The cast is unchecked and relies on result being the "double" property that resultTypename
    // asks for; the two must change together.
    static_cast<vornis::DoubleProperty*>(result)->setAllNodeValue(7);
    return true;
  }
};

class ConstantFactory : public vornis::FactoryInterface {
 public:
  ConstantFactory() { vornis::PluginLister::registerPlugin(this); }
  vornis::Plugin* createPluginObject(vornis::PluginContext* context) override {
    return new ConstantAlgorithm(context);
  }
};

// Constructing this global while the library loads is what registers the plugin. Nothing else
// refers to it, and without it the library would register no algorithm.
ConstantFactory factory;

}  // namespace
