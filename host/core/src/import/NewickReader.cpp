/*
 * Reads one Newick tree from the source text into a TreeAssembly. read() drives the parse with a
 * stack of nodes whose ')' is still to come: startSubtree adds nodes going down, and
 * readLabelAndLength fills in a leaf at once but an inner node only after its ')'. All of them
 * share the position at, and skipFiller passes over blanks and comments between tokens. Since
 * read() returns the offset after the tree, a caller can read several trees in turn.
 */
#include "NewickReader.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "AttributeColumn.h"
#include "NumberText.h"
#include "SourceText.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool endsUnquotedLabel(char c) {
  return isSpace(c) || c == '(' || c == ')' || c == '[' || c == ']' || c == '\'' || c == ':' ||
         c == ';' || c == ',';
}
// A control byte is no part of a name: binary data read as Newick stops at once.
bool isControl(char c) {
  // Unsigned, so that the bytes of UTF-8 letters count as 0x80 and above and not as negative
  // values below 0x20.
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 0x20 && !isSpace(c)) || u == 0x7F;
}

}  // namespace

NewickReader::NewickReader(SourceText& source, TreeAssembly& tree, bool keepAttributes)
    : source(source), text(source.text()), tree(tree), keepAttributes(keepAttributes) {
  if (keepAttributes) lengths = tree.attributes.add("branchLength");
  // Numbers even where no length is given: every node then has 0.
  if (lengths) lengths->setKind(AttributeColumn::Kind::NUMBER);
}

// In "((a:1,b:2)c:0.5,d)e;" the first startSubtree opens two nodes and reads a, the comma adds b,
// the ')' gives the inner node c and its length, then d follows and the last ')' names the root e.
// With the stack empty, only ';' or, if semicolonOptional, the end of the text may follow.
std::size_t NewickReader::read(std::size_t from, bool semicolonOptional) {
  at = from;
  missingSemicolon = false;
  std::vector<unsigned> open;
  startSubtree(open);
  for (;;) {
    skipFiller();
    source.progressAt(at);
    // The '\0' only stands in for the end; a real zero byte in the text matches no token either
    // and is reported as unexpected.
    const char c = at < text.size() ? text[at] : '\0';
    if (c == ',' && !open.empty()) {
      ++at;
      startSubtree(open);
    } else if (c == ')' && !open.empty()) {
      ++at;
      const unsigned closed = open.back();
      open.pop_back();
      // The node is popped first, so for the root the last argument is false and its label is not
      // joined across line breaks.
      readLabelAndLength(closed, true, !open.empty());
    } else if (c == ';' && open.empty()) {
      return at + 1;
    } else if (open.empty() && at >= text.size() && semicolonOptional) {
      missingSemicolon = true;
      return at;
    } else if (open.empty()) {
      fail("';' at the end of the tree");
    } else {
      fail("',' or ')' (" + std::to_string(open.size()) + " '(' still open)");
    }
  }
}

// Opens every '(' in a row, then reads the leaf that must follow them.
void NewickReader::startSubtree(std::vector<unsigned>& open) {
  // A parent is added before its children. A leaf may be nameless: "(,)" gives a root with two
  // unlabelled leaves.
  for (;;) {
    skipFiller();
    const unsigned parent = open.empty() ? node::INVALID_ID : open.back();
    if (at < text.size() && text[at] == '(') {
      ++at;
      open.push_back(tree.addNode(parent));
      continue;
    }
    readLabelAndLength(tree.addNode(parent), false, !open.empty());
    return;
  }
}

void NewickReader::readLabelAndLength(unsigned n, bool inner, bool inside) {
  skipFiller();
  if (at < text.size() && text[at] == '\'') {
    // A quoted label is taken literally: its underscores stay, and it is not tried as a support
    // value.
    std::string label = readQuotedLabel();
    if (!inner) translate(label, label);
    tree.labels[n] = std::move(label);
  } else {
    std::string joined;
    const std::string_view written = readUnquoted(inside, true, joined);
    std::string& label = tree.labels[n];
    label.assign(written);
    // In unquoted labels an underscore stands for a blank.
    for (char& c : label)
      if (c == '_') c = ' ';
    // Looked up as written, before underscores became blanks, so the translation's keys must have
    // the underscores too.
    if (!inner) translate(label, written);  // taxa are tips; an inner label may be a support
    double support;
    // A numeric inner label such as 95 stays the node's label and is also stored as its support.
    // The column is added at the first such label, so trees without any do not get it.
    if (inner && keepAttributes && parseNumberCell(written, support)) {
      if (!supports) supports = tree.attributes.add("support");
      if (supports) supports->setNumber(n, support);
    }
  }
  skipFiller();
  if (at < text.size() && text[at] == ':') {
    ++at;
    skipFiller();
    // Parsed even when lengths are not kept, so a malformed length fails either way.
    const double length = readLength(inside);
    if (lengths) lengths->setNumber(n, length);
  }
}

// Tools that wrap a tree at a fixed width break lines anywhere, inside a
// name or a number too: within a tree (not after the root, where the tree
// must end) a line break between two characters of a token joins them.
std::string_view NewickReader::readUnquoted(bool inside, bool label, std::string& joined) {
  // The result is a view into the text, or into joined if line breaks were removed, so joined must
  // outlive it. Inside a tree "ab", a line break and "cd" give "abcd"; a break followed by a blank
  // or a delimiter ends the token.
  const std::size_t start = at;
  std::size_t pieceStart = start;
  bool wrapped = false;
  while (at < text.size()) {
    const char c = text[at];
    if (c == '\n' || c == '\r') {
      std::size_t next = at;
      while (next < text.size() && (text[next] == '\n' || text[next] == '\r')) ++next;
      if (!inside || at == start || next >= text.size() || endsUnquotedLabel(text[next])) break;
      joined.append(text.substr(pieceStart, at - pieceStart));
      wrapped = true;
      at = pieceStart = next;
      continue;
    }
    if (endsUnquotedLabel(c)) break;
    if (label && isControl(c)) fail("a printable character in a label");
    ++at;
  }
  if (!wrapped) return text.substr(start, at - start);
  joined.append(text.substr(pieceStart, at - pieceStart));
  return joined;
}

void NewickReader::translate(std::string& label, std::string_view written) const {
  // A label without an entry in the translation stays as it is.
  if (!translation || written.empty()) return;
  if (const std::string_view* taxon = translation->find(written)) label.assign(*taxon);
}

std::string NewickReader::readQuotedLabel() {
  const std::size_t start = at++;
  std::string label;
  for (;;) {
    const std::size_t quote = text.find('\'', at);
    if (quote == std::string_view::npos)
      source.fail(start, "unterminated quoted label; expected a closing \"'\"");
    // Each round copies up to the next quote; a doubled one adds a single quote and goes on, so
    // 'it''s' becomes it's. Line breaks inside the quotes are kept.
    label.append(text.substr(at, quote - at));
    at = quote + 1;
    if (at < text.size() && text[at] == '\'') {  // '' stands for one quote
      label += '\'';
      ++at;
      continue;
    }
    return label;
  }
}

double NewickReader::readLength(bool inside) {
  const std::size_t start = at;
  std::string joined;
  const std::string_view literal = readUnquoted(inside, false, joined);
  double value = 0;
  const char* first = literal.data();
  // std::from_chars does not accept a leading plus sign.
  if (!literal.empty() && literal[0] == '+') ++first;
  auto [end, error] = std::from_chars(first, literal.data() + literal.size(), value);
  // Comparing end refuses trailing characters, as in 1.5x; isfinite is needed because from_chars
  // also reads inf and nan.
  if (literal.empty() || error != std::errc() || end != literal.data() + literal.size() ||
      !std::isfinite(value)) {
    // Back to the start of the number, so that the error points there and not behind it.
    at = start;
    fail("a branch length (a number) after ':'");
  }
  return value;
}

// Skips blanks and [comments]; brackets nest.
std::size_t NewickReader::skipFiller(std::size_t from) {
  // Returns the new offset without moving at. In "[a[b]c]" depth goes 1, 2, 1, 0, so the comment
  // ends at the last bracket.
  std::size_t i = from;
  for (;;) {
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != '[') return i;
    const std::size_t start = i++;
    int depth = 1;
    while (i < text.size() && depth > 0) {
      if (text[i] == '[') ++depth;
      if (text[i] == ']') --depth;
      ++i;
    }
    if (depth > 0) source.fail(start, "unterminated comment; expected ']'");
  }
}

void NewickReader::fail(const std::string& expected) const {
  std::string found = "the end of the input";
  const unsigned char c = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
  if (at < text.size()) found = std::string("'") + text[at] + "'";
  if (at < text.size() && (c < 0x21 || c >= 0x7F)) {
    static const char* hex = "0123456789abcdef";
    found = std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
  }
  source.fail(at, "expected " + expected + ", found " + found);
}

}  // namespace vornis
