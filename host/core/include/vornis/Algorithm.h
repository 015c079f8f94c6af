#pragma once
#include <vornis/Names.h>
#include <vornis/Plugin.h>
#include <vornis/PluginContext.h>
#include <string>

namespace vornis {

class DataSet;
class Graph;
class PluginProgress;
class PropertyInterface;

/// The context of an algorithm run: the graph, the result property, the
/// parameters and a progress reporter (each but the graph may be null).
class AlgorithmContext : public PluginContext {
 public:
  Graph* graph = nullptr;
  PropertyInterface* result = nullptr;
  DataSet* dataSet = nullptr;
  PluginProgress* pluginProgress = nullptr;
};

/// A property algorithm: computes values into a result property of one type.
/// Graph::applyPropertyAlgorithm checks the result type (resultTypename), then
/// calls check() and, when it succeeds, run(). A subclass declares its
/// metadata (VORNIS_PLUGIN_INFORMATION) and takes the context in its
/// constructor (using Algorithm::Algorithm).
class Algorithm : public Plugin {
 public:
  explicit Algorithm(const PluginContext* context);
  std::string category() const override { return names::ALGORITHM_CATEGORY; }
  /// The property type the result must have, as PropertyInterface::getTypename gives it.
  virtual std::string resultTypename() const = 0;
  /// Validates the parameters; false with a message stops the run.
  virtual bool check(std::string& errorMessage) { return true; }
  virtual bool run(std::string& errorMessage) = 0;

 protected:
  Graph* graph = nullptr;
  PropertyInterface* result = nullptr;
  DataSet* dataSet = nullptr;
  PluginProgress* pluginProgress = nullptr;
};

}  // namespace vornis
