#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "TaxonTranslation.h"

namespace vornis {

class AttributeColumn;
class SourceText;
struct TreeAssembly;

/// Reads one Newick tree ("((a:1,b:2)c:0.5,d)e;") from a position of a
/// source text into a TreeAssembly: nodes in preorder, labels (an
/// underscore in an unquoted label stands for a blank; quoted labels,
/// with '' for a quote, are taken as written), "branchLength" (0 where none
/// is given) and "support", the numeric label of an inner node (the label
/// stays). Blanks and [comments] (nesting) are skipped anywhere between
/// tokens; a line break inside a token below the root joins its two parts
/// (trees wrapped at a fixed width). The open inner nodes sit on an explicit stack: any depth.
/// Errors throw ImportFailure at their position in the source.
///
/// The same reader serves NEXUS, whose TREE commands hold Newick with
/// a TRANSLATE table: setTranslation() maps each tip's label as written
/// (the token itself, before its underscores are read as blanks) to a
/// taxon; inner labels (support values) are never translated.
class NewickReader {
 public:
  NewickReader(SourceText& source, TreeAssembly& tree, bool keepAttributes);

  /// Tokens to labels: a label as written (the token itself, unquoted, or
  /// a quoted label's text) found here is replaced by its taxon.
  using Translation = TaxonTranslation;
  /// Labels looked up here first (not owned, nor the texts it views; null: none).
  void setTranslation(const Translation* table) { translation = table; }
  /// Reads the tree that starts at offset from. With semicolonOptional,
  /// the input may end right after the tree without its ';'
  /// (endedWithoutSemicolon() tells). Returns the offset after the ';'.
  std::size_t read(std::size_t from, bool semicolonOptional);
  bool endedWithoutSemicolon() const { return missingSemicolon; }
  /// The offset after the blanks and comments from at.
  std::size_t skipFiller(std::size_t from);

 private:
  void startSubtree(std::vector<unsigned>& open);
  /// inside: the node has a parent (a line break may wrap its tokens).
  void readLabelAndLength(unsigned n, bool inner, bool inside);
  std::string readQuotedLabel();
  /// An unquoted token from at (a label: no control bytes); a wrapped one
  /// is joined into joined.
  std::string_view readUnquoted(bool inside, bool label, std::string& joined);
  double readLength(bool inside);
  void skipFiller() { at = skipFiller(at); }
  void translate(std::string& label, std::string_view written) const;
  [[noreturn]] void fail(const std::string& expected) const;

  SourceText& source;
  std::string_view text;
  TreeAssembly& tree;
  bool keepAttributes;
  AttributeColumn* lengths = nullptr;
  AttributeColumn* supports = nullptr;
  const Translation* translation = nullptr;
  bool missingSemicolon = false;
  std::size_t at = 0;
};

}  // namespace vornis
