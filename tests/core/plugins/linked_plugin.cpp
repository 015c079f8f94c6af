// A plugin library that registers one algorithm of its own name, loaded by
// one test only: the one about second names (links) of a loaded library.
#include <vornis/Algorithm.h>
#include <vornis/FactoryInterface.h>
#include <vornis/PluginLister.h>

namespace {

class LinkedAlgorithm : public vornis::Algorithm {
 public:
  using Algorithm::Algorithm;
  std::string name() const override { return "Test Linked"; }
  std::string info() const override { return "Does nothing."; }
  std::string release() const override { return "1.0"; }
  std::string resultTypename() const override { return "double"; }
  bool run(std::string&) override { return true; }
};

class LinkedFactory : public vornis::FactoryInterface {
 public:
  LinkedFactory() { vornis::PluginLister::registerPlugin(this); }
  vornis::Plugin* createPluginObject(vornis::PluginContext* context) override {
    return new LinkedAlgorithm(context);
  }
};

LinkedFactory factory;

}  // namespace
