#pragma once
#include <string_view>

namespace vornis {

class SourceText;
class TextKeeper;

/// The text under which a table row's id (or parent id) is compared, the
/// same in every table format: an id written as a number is compared by its
/// value, so 7, 7.0, 7e0 and "7" (in a CSV, 7.0 too) are one id, and 0, -0
/// and -0.0 are "0". Integers written without fraction or exponent are kept
/// digit for digit (any length); other numbers must be finite and below
/// 2^53 in magnitude, where a double holds every integer exactly, else the
/// id is an error at offset. Text that is not a JSON number is itself; a
/// canonical form made anew is kept by keeper.
std::string_view canonicalId(std::string_view text, std::size_t offset, const SourceText& source,
                             TextKeeper& keeper);

}  // namespace vornis
