/*
 * Maps the two layout kinds to the texts "tidy" and "weighted" and back; parse() matches exactly
 * and leaves kind untouched when it returns false.
 */
#include <vornis/CoravelLayout.h>

namespace vornis {

const std::vector<std::string>& CoravelLayout::names() {
  static const std::vector<std::string> all{"tidy", "weighted"};
  return all;
}

bool CoravelLayout::parse(const std::string& text, Kind& kind) {
  if (text == "tidy") {
    kind = Kind::TIDY;
    return true;
  }
  if (text == "weighted") {
    kind = Kind::WEIGHTED;
    return true;
  }
  return false;
}

std::string CoravelLayout::name(Kind kind) {
  return kind == Kind::WEIGHTED ? "weighted" : "tidy";
}

}  // namespace vornis
