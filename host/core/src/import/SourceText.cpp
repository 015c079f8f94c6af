/*
 * Holds a view of the input and its name, turns byte offsets into line and column for failure
 * messages, and reports progress. Positions are found by scanning from the start on each call, so
 * they cost time in proportion to the offset. Given an owner string, the text can be freed or
 * handed over, which leaves the view empty.
 */
#include "SourceText.h"

#include <vornis/PluginProgress.h>

#include "ImportFailure.h"

namespace vornis {

namespace {
constexpr std::size_t REPORT_STEP = 1u << 20;
}

// Without a progress the threshold is the largest size_t, beyond any offset in the text, because
// report() uses reporter with no null check.
SourceText::SourceText(std::string_view text, const std::string& name, PluginProgress* progress,
                       std::string* owner)
    : body(text),
      sourceName(name),
      reporter(progress),
      nextReport(progress ? 0 : static_cast<std::size_t>(-1)),
      owner(owner) {
  if (progress) progress->setComment("Importing " + name);
}

// Whether a line ends at i: "\n", or a '\r' not followed by '\n' (the
// "\r" of "\r\n" is counted with its '\n').
bool SourceText::endsLine(std::size_t i) const {
  return body[i] == '\n' || (body[i] == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n'));
}

std::size_t SourceText::lineOf(std::size_t offset) const {
  if (offset > body.size()) offset = body.size();
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset; ++i) line += endsLine(i);
  return line;
}

std::string SourceText::where(std::size_t offset) const {
  if (offset > body.size()) offset = body.size();
  std::size_t line = 1, lineStart = 0;
  // In "a\r\nb", offset 3 gives 2:1: only the '\n' at 2 ends a line, so lineStart is 3.
  for (std::size_t i = 0; i < offset; ++i) {
    if (endsLine(i)) {
      ++line;
      lineStart = i + 1;
    }
  }
  std::size_t column = 1;
  for (std::size_t i = lineStart; i < offset; ++i) {
    // Count characters, not bytes: skip UTF-8 continuation bytes.
    column += (static_cast<unsigned char>(body[i]) & 0xC0) != 0x80;
  }
  return sourceName + ":" + std::to_string(line) + ":" + std::to_string(column);
}

void SourceText::fail(std::size_t offset, const std::string& message) const {
  throw ImportFailure(where(offset) + ": " + message);
}

void SourceText::failWhole(const std::string& message) const {
  throw ImportFailure(sourceName + ": " + message);
}

void SourceText::releaseText() {
  body = std::string_view();
  // Swapping with a temporary gives the buffer back, which clear() need not do. Views into the
  // owner's text dangle afterwards.
  if (owner) std::string().swap(*owner);
}

std::string SourceText::takeText() {
  body = std::string_view();
  std::string taken;
  // With no owner the result is an empty string.
  if (owner) taken.swap(*owner);
  return taken;
}

void SourceText::report(std::size_t offset) {
  nextReport = offset + REPORT_STEP;
  // Any answer but CONTINUE ends the import by an exception.
  if (reporter->progress(offset, body.size()) != ProgressState::CONTINUE)
    throw ImportFailure(sourceName + ": import cancelled");
}

std::string_view withoutBom(std::string_view text) {
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return text;
}

std::string quoteId(std::string_view id) {
  constexpr std::size_t MAX_SHOWN = 60;
  std::string out = "\"";
  for (std::size_t i = 0; i < id.size() && i < MAX_SHOWN; ++i) {
    unsigned char c = static_cast<unsigned char>(id[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      static const char* hex = "0123456789abcdef";
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (id.size() > MAX_SHOWN) out += "...";
  return out + "\"";
}

}  // namespace vornis
