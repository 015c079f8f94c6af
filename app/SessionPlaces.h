#pragma once
#include <string>

#include "SavedPlace.h"

namespace vornis {

class Viewer;

/// Where the last session in a window left each input: the centre's labels
/// from the root, kept with QSettings (~/.config/vornis/vornis.conf) under a
/// hash of the input's absolute path, so that a window reopens an input
/// where the user was. At most MAX_INPUTS inputs are kept (the least
/// recently left go). Standard input is never kept; headless runs neither
/// read nor write (scripts stay repeatable).
class SessionPlaces {
 public:
  static constexpr int MAX_INPUTS = 200;

  /// Remembers where the viewer's navigator is for its input.
  static void save(const Viewer& viewer);
  /// The place saved for input (empty when none).
  static SavedPlace load(const std::string& input);

 private:
  static std::string key(const std::string& input);
};

}  // namespace vornis
