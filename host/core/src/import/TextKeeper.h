#pragma once
#include <deque>
#include <list>
#include <string>
#include <string_view>

namespace vornis {

/// Keeps decoded texts (unescaped fields, canonical ids) alive for as long
/// as the views handed out are used; a deque never moves what it holds.
class TextKeeper {
 public:
  std::string_view keep(std::string text) {
    kept.push_back(std::move(text));
    return kept.back();
  }
  /// Keeps other's texts too, where they are (their views stay valid).
  void absorb(TextKeeper&& other) {
    if (!other.kept.empty()) absorbed.push_back(std::move(other.kept));
    absorbed.splice(absorbed.end(), other.absorbed);
  }
  void clear() {
    std::deque<std::string>().swap(kept);
    absorbed.clear();
  }

 private:
  std::deque<std::string> kept;
  // Moving a deque keeps its elements in place; list nodes never move.
  std::list<std::deque<std::string>> absorbed;
};

}  // namespace vornis
