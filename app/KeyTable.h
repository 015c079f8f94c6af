#pragma once
#include <vector>

namespace vornis {

/// The keys and buttons of the viewer, as Help > Keys and the README list
/// them (a test holds the README to this table).
class KeyTable {
 public:
  struct Row {
    const char* keys;  ///< "Alt+Left, the mouse's back button"
    const char* action;
  };
  /// Every row, in the order they are listed.
  static const std::vector<Row>& rows();
};

}  // namespace vornis
