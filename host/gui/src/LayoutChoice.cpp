/*
 * Converts layout kinds to names and back; fromName compares against name itself, so the two
 * cannot drift apart.
 */
#include <vornis/LayoutChoice.h>

#include <algorithm>
#include <cctype>

namespace vornis {

const char* LayoutChoice::name(Kind kind) {
  switch (kind) {
    case Kind::PHYLOGRAM:
      return "phylogram";
    case Kind::WEIGHTED:
      return "weighted";
    default:
      return "tidy";
  }
}

// Case is ignored, so "Weighted" matches; on failure kind keeps its value. This relies on name
// returning lower case.
bool LayoutChoice::fromName(std::string_view name, Kind& kind) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (Kind candidate : {Kind::TIDY, Kind::PHYLOGRAM, Kind::WEIGHTED})
    if (lower == LayoutChoice::name(candidate)) {
      kind = candidate;
      return true;
    }
  return false;
}

}  // namespace vornis
