#pragma once
#include <stdexcept>
#include <string>

namespace vornis {

/// Thrown inside the importers with the complete message ("file:line:col:
/// what was expected"); the public entry points catch it and return it as
/// the result's error, so no parser needs to unwind by hand.
class ImportFailure : public std::runtime_error {
 public:
  explicit ImportFailure(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vornis
