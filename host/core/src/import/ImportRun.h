#pragma once
#include <vornis/internal/TreeImporter.h>
#include <new>
#include <stdexcept>

#include "ImportFailure.h"
#include "InputFile.h"

namespace vornis {

/// Runs an importer body that returns a new graph or throws, and turns a
/// failure into the result's error. The body may fill the result's other
/// fields (attributes, skipped entries, the join); a failure clears them,
/// but the skipped entries. Whatever the body built on the way is
/// owned by its locals and freed by the unwinding, an allocation that fails
/// included: it is reported as "sourceName: out of memory after N MB" (N
/// the megabytes of input), never an abort.
template <typename Body>
ImportResult runImport(TreeFormat format, const std::string& sourceName, std::size_t inputBytes,
                       Body body) {
  ImportResult result;
  result.format = format;
  try {
    result.graph = body(result);
    return result;
  } catch (const ImportFailure& failure) {
    result.error = failure.what();
  } catch (const std::bad_alloc&) {
    result.error = outOfMemoryMessage(sourceName, inputBytes);
  } catch (const std::length_error&) {
    result.error = outOfMemoryMessage(sourceName, inputBytes);
  }
  result.attributes.clear();
  result.weight.clear();
  result.join = AttributeJoin();
  result.warnings.clear();
  return result;
}

}  // namespace vornis
