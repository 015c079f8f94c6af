#pragma once
#include <vector>

namespace vornis {

class FactoryInterface;

/// The factories of the algorithms compiled into the library ("Depth",
/// "Dag Level", "Reachable Sub-Graph"), which the registry registers when
/// it is first used.
std::vector<FactoryInterface*> builtinAlgorithmFactories();

}  // namespace vornis
