// NEXUS: "#NEXUS", then blocks "BEGIN name; ... END;". Only the TREES block
// is read: its TRANSLATE table (tokens of the trees to taxon names) and its
// TREE commands ("TREE name = [&R] newick;"), the first of which is shown;
// the others are listed by name in the import's warnings. The other blocks
// (TAXA, DATA, ASSUMPTIONS, ...) are skipped command by command, their
// quoted words and [comments] included, without being parsed.
#include <vornis/internal/TreeImporter.h>

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "AttributeTable.h"
#include "ImportRun.h"
#include "NewickReader.h"
#include "SourceText.h"
#include "TextImport.h"
#include "TextKeeper.h"
#include "TreeAssembly.h"

namespace vornis {

namespace {

// How many names of the trees not shown the import lists.
constexpr std::size_t OTHER_TREES_LISTED = 10;

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isPunctuation(char c) {
  return c == ';' || c == ',' || c == '=' || c == '[' || c == '\'' || c == '"';
}
bool sameWord(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A word of a command: a quoted word (decoded), a punctuation mark, or a
// run of other characters; empty at the end of the input. The text views
// the input, or the reader's kept texts for a quoted word with a doubled
// quote: tokens cost no allocation, as a TRANSLATE table of a million taxa
// has three million of them.
struct Token {
  std::size_t at = 0;
  std::string_view text;
  bool quoted = false;
  bool is(const char* word) const { return !quoted && sameWord(text, word); }
};

class NexusReader {
 public:
  NexusReader(SourceText& source, TreeAssembly& tree, bool keepAttributes)
      : source(source), text(source.text()), tree(tree), newick(source, tree, keepAttributes) {}

  /// Reads the file; the names of the trees after the first go to others.
  void read(std::vector<std::string>& others, std::string& firstName) {
    translation.clear();
    at = newick.skipFiller(0);
    if (text.size() - at < 6 || !sameWord(text.substr(at, 6), "#NEXUS"))
      source.fail(at, "expected \"#NEXUS\" at the start of a NEXUS file");
    at += 6;
    for (Token t = next(); !t.text.empty() || t.quoted; t = next()) {
      if (!t.is("BEGIN")) source.fail(t.at, "expected BEGIN (a block), found " + shown(t));
      const Token name = next();
      expect(";", "after the block's name");
      if (name.is("TREES"))
        readTrees(others, firstName);
      else
        skipBlock(name);
    }
    if (!haveTree)
      source.failWhole(
          "no tree; expected a TREES block with a TREE command (\"TREE name = (a,b);\")");
  }

 private:
  void readTrees(std::vector<std::string>& others, std::string& firstName) {
    translation.clear();
    for (;;) {
      const Token command = next();
      if (command.text.empty() && !command.quoted)
        source.fail(command.at,
                    "expected END; to close the TREES block, found the end of the input");
      if (command.is("END") || command.is("ENDBLOCK")) {
        expect(";", "after END");
        return;
      }
      if (command.is("TRANSLATE")) {
        readTranslation(translation);
      } else if (command.is("TREE") || command.is("UTREE")) {
        Token name = next();
        // "TREE * name": the star marks the default tree.
        if (!name.quoted && !name.text.empty() && name.text[0] == '*') {
          name.text.remove_prefix(1);
          if (name.text.empty()) name = next();
        }
        if (!haveTree) {
          const Token equals = next();
          if (equals.quoted || equals.text != "=")
            source.fail(equals.at, "expected '=' after the tree's name, found " + shown(equals));
          newick.setTranslation(translation.empty() ? nullptr : &translation);
          at = newick.read(at, false);
          newick.setTranslation(nullptr);
          haveTree = true;
          firstName = std::string(name.text);
        } else {
          others.emplace_back(name.text);
          skipCommand();
        }
      } else {
        skipCommand();
      }
    }
  }

  // "TRANSLATE 1 Homo_sapiens, 2 'Pan troglodytes', ...;"
  void readTranslation(NewickReader::Translation& translation) {
    for (;;) {
      const Token key = next();
      if (!key.quoted && key.text == ";") return;
      if (!key.quoted && (key.text.empty() || isPunctuation(key.text[0])))
        source.fail(key.at, "expected a token and its taxon in TRANSLATE, found " + shown(key));
      const Token taxon = next();
      if (!taxon.quoted && (taxon.text.empty() || isPunctuation(taxon.text[0])))
        source.fail(taxon.at, "expected the taxon of \"" + std::string(key.text) +
                                  "\" in TRANSLATE, found " + shown(taxon));
      std::string_view name = taxon.text;
      if (!taxon.quoted && name.find('_') != std::string_view::npos) {
        std::string blanks(name);
        std::replace(blanks.begin(), blanks.end(), '_', ' ');
        name = kept.keep(std::move(blanks));
      }
      translation.add(key.text, name);
      const Token after = next();
      if (!after.quoted && after.text == ";") return;
      if (after.quoted || after.text != ",")
        source.fail(after.at, "expected ',' or ';' after a TRANSLATE entry, found " + shown(after));
    }
  }

  void skipBlock(const Token& name) {
    for (;;) {
      const Token command = next();
      if (command.text.empty() && !command.quoted)
        source.fail(command.at, "expected END; to close the " + std::string(name.text) +
                                    " block, found the end of the input");
      if (command.is("END") || command.is("ENDBLOCK")) {
        expect(";", "after END");
        return;
      }
      if (command.quoted || command.text != ";") skipCommand();
    }
  }

  // Up to and past the next ';' outside quotes and comments.
  void skipCommand() {
    while (at < text.size()) {
      source.progressAt(at);
      const char c = text[at];
      if (c == ';') {
        ++at;
        return;
      }
      if (c == '[') {
        at = newick.skipFiller(at);
      } else if (c == '\'' || c == '"') {
        skipQuoted(c);
      } else {
        ++at;
      }
    }
  }

  void skipQuoted(char quote) {
    const std::size_t start = at++;
    for (;;) {
      const std::size_t end = text.find(quote, at);
      if (end == std::string_view::npos)
        source.fail(start, std::string("unterminated quoted word; expected a closing ") + quote);
      at = end + 1;
      if (at < text.size() && text[at] == quote) {
        ++at;
        continue;
      }
      return;
    }
  }

  Token next() {
    at = newick.skipFiller(at);
    Token t;
    t.at = at;
    if (at >= text.size()) return t;
    const char c = text[at];
    if (c == '\'' || c == '"') {
      const std::size_t start = at;
      skipQuoted(c);
      t.quoted = true;
      t.text = text.substr(start + 1, at - start - 2);
      if (t.text.find(c) != std::string_view::npos) {  // a doubled quote stands for one
        std::string decoded;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
          decoded += t.text[i];
          if (t.text[i] == c) ++i;
        }
        t.text = kept.keep(std::move(decoded));
      }
      return t;
    }
    if (isPunctuation(c)) {
      t.text = text.substr(at++, 1);
      return t;
    }
    const std::size_t start = at;
    while (at < text.size() && !isSpace(text[at]) && !isPunctuation(text[at])) ++at;
    t.text = text.substr(start, at - start);
    return t;
  }

  void expect(const char* word, const char* where) {
    const Token t = next();
    if (t.quoted || t.text != word)
      source.fail(t.at, std::string("expected '") + word + "' " + where + ", found " + shown(t));
  }

  static std::string shown(const Token& t) {
    if (t.text.empty() && !t.quoted) return "the end of the input";
    std::string cut(t.text.substr(0, 40));
    if (t.text.size() > 40) cut += "…";
    return "\"" + cut + "\"";
  }

  SourceText& source;
  std::string_view text;
  TreeAssembly& tree;
  NewickReader newick;
  NewickReader::Translation translation;  // of the TREES block being read
  TextKeeper kept;                        // decoded words the tokens view
  bool haveTree = false;
  std::size_t at = 0;
};

std::string otherTrees(const std::string& sourceName, const std::string& first,
                       const std::vector<std::string>& others) {
  std::string text = sourceName + ": " + std::to_string(others.size() + 1) +
                     " trees; showing the first, \"" + first + "\"; the others: ";
  for (std::size_t i = 0; i < others.size() && i < OTHER_TREES_LISTED; ++i)
    text += (i ? ", \"" : "\"") + others[i] + "\"";
  if (others.size() > OTHER_TREES_LISTED)
    text += " and " + std::to_string(others.size() - OTHER_TREES_LISTED) + " more";
  return text;
}

}  // namespace

ImportResult importNexusText(std::string_view text, const std::string& sourceName,
                             PluginProgress* progress, const ImportContext& context) {
  return runImport(TreeFormat::NEXUS, sourceName, text.size(), [&](ImportResult& result) {
    SourceText source(withoutBom(text), sourceName, progress);
    TreeAssembly tree;
    std::vector<std::string> others;
    std::string first;
    NexusReader(source, tree, context.keepAttributes).read(others, first);
    if (!others.empty()) result.warnings.push_back(otherTrees(sourceName, first, others));
    if (context.table)
      context.table->join(
          tree.size(), [&](unsigned i) { return std::string_view(tree.labels[i]); }, false,
          tree.attributes, result.join);
    return assembleTree(tree, result);
  });
}

ImportResult importNexus(std::string_view text, const std::string& sourceName,
                         PluginProgress* progress) {
  return importNexusText(text, sourceName, progress, ImportContext());
}

}  // namespace vornis
