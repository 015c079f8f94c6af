// Newick: "((a:1,b:2)c:0.5,d)e;". Nodes are created in preorder as their
// '(' or leaf label is read; the label and length of an inner node follow
// its ')'. The open inner nodes sit on an explicit stack.
#include <vornis/internal/TreeImporter.h>
#include <charconv>
#include <cmath>

#include "AttributeTable.h"
#include "ImportRun.h"
#include "NumberText.h"
#include "SourceText.h"
#include "TextImport.h"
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

// Reads the tree, its branch lengths into "branchLength" (0 where none is
// given) and the numeric labels of inner nodes, which trees write for
// their support values, into "support" (made on the first one).
class NewickReader {
 public:
  NewickReader(SourceText& source, TreeAssembly& tree, bool keepAttributes)
      : source(source), text(source.text()), tree(tree), keepAttributes(keepAttributes) {
    if (keepAttributes) lengths = tree.attributes.add("branchLength");
  }

  void read() {
    skipFiller();
    if (at >= text.size()) source.failWhole("empty input; expected a Newick tree");
    std::vector<unsigned> open;
    startSubtree(open);
    for (;;) {
      skipFiller();
      source.progressAt(at);
      char c = at < text.size() ? text[at] : '\0';
      if (c == ',' && !open.empty()) {
        ++at;
        startSubtree(open);
      } else if (c == ')' && !open.empty()) {
        ++at;
        unsigned closed = open.back();
        open.pop_back();
        readLabelAndLength(closed, true);
      } else if (c == ';' && open.empty()) {
        ++at;
        break;
      } else if (open.empty()) {
        fail("';' at the end of the tree");
      } else {
        fail("',' or ')' (" + std::to_string(open.size()) + " '(' still open)");
      }
    }
    skipFiller();
    if (at < text.size()) fail("the end of the input after ';' (one tree per file)");
  }

 private:
  // Opens every '(' in a row, then reads the leaf that must follow them.
  void startSubtree(std::vector<unsigned>& open) {
    for (;;) {
      skipFiller();
      unsigned parent = open.empty() ? node::INVALID_ID : open.back();
      if (at < text.size() && text[at] == '(') {
        ++at;
        open.push_back(tree.addNode(parent));
        continue;
      }
      readLabelAndLength(tree.addNode(parent), false);
      return;
    }
  }

  void readLabelAndLength(unsigned n, bool inner) {
    skipFiller();
    if (at < text.size() && text[at] == '\'') {
      tree.labels[n] = readQuotedLabel();
    } else {
      std::size_t start = at;
      while (at < text.size() && !endsUnquotedLabel(text[at])) ++at;
      std::string_view written = text.substr(start, at - start);
      std::string& label = tree.labels[n];
      label.assign(written);
      // In unquoted labels an underscore stands for a blank.
      for (char& c : label)
        if (c == '_') c = ' ';
      double support;
      if (inner && keepAttributes && parseNumberCell(written, support)) {
        if (!supports) supports = tree.attributes.add("support");
        if (supports) supports->setNumber(n, support);
      }
    }
    skipFiller();
    if (at < text.size() && text[at] == ':') {
      ++at;
      skipFiller();
      double length = readLength();
      if (lengths) lengths->setNumber(n, length);
    }
  }

  std::string readQuotedLabel() {
    std::size_t start = at++;
    std::string label;
    for (;;) {
      std::size_t quote = text.find('\'', at);
      if (quote == std::string_view::npos)
        source.fail(start, "unterminated quoted label; expected a closing \"'\"");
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

  double readLength() {
    std::size_t start = at;
    while (at < text.size() && !endsUnquotedLabel(text[at])) ++at;
    std::string_view literal = text.substr(start, at - start);
    double value = 0;
    const char* first = literal.data();
    if (!literal.empty() && literal[0] == '+') ++first;
    auto [end, error] = std::from_chars(first, literal.data() + literal.size(), value);
    if (literal.empty() || error != std::errc() || end != literal.data() + literal.size() ||
        !std::isfinite(value)) {
      at = start;
      fail("a branch length (a number) after ':'");
    }
    return value;
  }

  // Skips blanks and [comments]; brackets nest.
  void skipFiller() {
    for (;;) {
      while (at < text.size() && isSpace(text[at])) ++at;
      if (at >= text.size() || text[at] != '[') return;
      std::size_t start = at++;
      int depth = 1;
      while (at < text.size() && depth > 0) {
        if (text[at] == '[') ++depth;
        if (text[at] == ']') --depth;
        ++at;
      }
      if (depth > 0) source.fail(start, "unterminated comment; expected ']'");
    }
  }

  [[noreturn]] void fail(const std::string& expected) {
    std::string found = "the end of the input";
    if (at < text.size()) found = std::string("'") + text[at] + "'";
    unsigned char c = at < text.size() ? static_cast<unsigned char>(text[at]) : 0;
    if (at < text.size() && (c < 0x21 || c >= 0x7F)) {
      static const char* hex = "0123456789abcdef";
      found = std::string("byte 0x") + hex[c >> 4] + hex[c & 15];
    }
    source.fail(at, "expected " + expected + ", found " + found);
  }

  SourceText& source;
  std::string_view text;
  TreeAssembly& tree;
  bool keepAttributes;
  AttributeColumn* lengths = nullptr;
  AttributeColumn* supports = nullptr;
  std::size_t at = 0;
};

}  // namespace

ImportResult importNewickText(std::string_view text, const std::string& sourceName,
                              PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::NEWICK, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress);
    TreeAssembly tree;
    NewickReader(source, tree, context.keepAttributes).read();
    if (context.table)
      context.table->join(
          tree.size(), [&](unsigned i) { return std::string_view(tree.labels[i]); }, false,
          tree.attributes, result.join);
    return assembleTree(tree, result);
  });
}

ImportResult importNewick(std::string_view text, const std::string& sourceName,
                          PluginProgress* progress) {
  return importNewickText(text, sourceName, progress, ImportContext());
}

}  // namespace vornis
