#pragma once
#include <vornis/TreeImporter.h>
#include <new>

#include "ImportFailure.h"

namespace vornis {

/// Runs an importer body that returns a new graph or throws, and turns a
/// failure into the result's error. Whatever the body built on the way is
/// owned by its locals and freed by the unwinding.
template <typename Body>
ImportResult runImport(TreeFormat format, Body body) {
  ImportResult result;
  result.format = format;
  try {
    result.graph = body();
  } catch (const ImportFailure& failure) {
    result.error = failure.what();
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
  }
  return result;
}

}  // namespace vornis
