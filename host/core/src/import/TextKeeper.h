#pragma once
#include <deque>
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
  void clear() { std::deque<std::string>().swap(kept); }

 private:
  std::deque<std::string> kept;
};

}  // namespace vornis
