#pragma once
#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vornis {

/// A NEXUS TRANSLATE table: the tokens a tree writes for its taxa, each to
/// the taxon's name. Both are views the caller keeps alive. Tokens that are
/// numbers (1, 2, ... as most programs write them) sit in an array by
/// value, the others in a hash map: a million-taxon tree then translates
/// its tips without hashing or comparing texts. A token given twice keeps
/// its first taxon.
///
/// Costs: add and find O(1) expected; memory 16 bytes per numbered taxon
/// (the array grows only up to twice the taxa plus a little, beyond which a
/// number goes to the map).
class TaxonTranslation {
 public:
  bool empty() const { return count == 0; }
  void clear() {
    byNumber.clear();
    byText.clear();
    count = 0;
  }
  void add(std::string_view token, std::string_view taxon) {
    std::size_t number;
    if (asNumber(token, number) && number < 2 * (count + 1) + 1024) {
      if (number >= byNumber.size()) byNumber.resize(number + 1);
      if (byNumber[number].data() == nullptr) {
        byNumber[number] = taxon;
        ++count;
      }
      return;
    }
    if (byText.emplace(token, taxon).second) ++count;
  }
  /// The taxon of token; null when the table does not name it.
  const std::string_view* find(std::string_view token) const {
    std::size_t number;
    if (asNumber(token, number)) {
      if (number < byNumber.size() && byNumber[number].data() != nullptr) return &byNumber[number];
    }
    if (byText.empty()) return nullptr;
    auto found = byText.find(token);
    return found == byText.end() ? nullptr : &found->second;
  }

 private:
  // A decimal number without a leading zero, below a billion.
  static bool asNumber(std::string_view token, std::size_t& number) {
    if (token.empty() || token.size() > 9 || token[0] == '0') return false;
    number = 0;
    for (char c : token) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
  }

  std::vector<std::string_view> byNumber;  // a null view: no taxon
  std::unordered_map<std::string_view, std::string_view> byText;
  std::size_t count = 0;
};

}  // namespace vornis
