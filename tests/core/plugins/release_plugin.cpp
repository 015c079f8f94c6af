// A plugin library that declares the host release DECLARED_RELEASE instead
// of the one of the headers it is compiled with, as a library built against
// another release of the host would: the registry must refuse it.
#include <vornis/Algorithm.h>
#include <vornis/PluginFactory.h>

namespace {

class OtherReleaseAlgorithm : public vornis::Algorithm {
 public:
  using Algorithm::Algorithm;
  std::string name() const override { return PLUGIN_NAME; }
  std::string author() const override { return "Vornis tests"; }
  std::string date() const override { return "2026"; }
  std::string info() const override { return "Built for another release of the host."; }
  std::string release() const override { return "1.0"; }
  std::string vornisRelease() const override { return DECLARED_RELEASE; }
  std::string resultTypename() const override { return "double"; }
  bool run(std::string&) override { return true; }
};

}  // namespace

VORNIS_REGISTER_PLUGIN(OtherReleaseAlgorithm)
