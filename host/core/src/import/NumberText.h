#pragma once
#include <string>
#include <string_view>

namespace vornis {

/// Whether a table cell is a number, and its value: an optional sign, digits
/// with an optional fraction and exponent (1, -2.5, .5, 1e6), blanks around
/// it allowed. A thousands separator, a unit, a date or "inf"/"nan" make it
/// text. Cheap enough to call on every cell of a large table.
bool parseNumberCell(std::string_view text, double& value);

/// The shortest text that reads back as value ("7", "0.1", "1e+21"), as a
/// number is shown once its attribute has turned into text.
std::string numberText(double value);

}  // namespace vornis
