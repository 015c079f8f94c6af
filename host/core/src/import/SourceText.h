#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vornis {

class PluginProgress;

/// The text being imported, with its name for messages. Lines and columns
/// are computed only when a message needs them, so the parsers keep plain
/// byte offsets on their hot paths.
class SourceText {
 public:
  /// owner, when given, is the string that holds text, handed over by the
  /// caller: releaseText() frees it.
  SourceText(std::string_view text, const std::string& name, PluginProgress* progress,
             std::string* owner = nullptr);

  std::string_view text() const { return body; }
  /// Whether view lies inside the text (else it is decoded storage).
  bool holds(std::string_view view) const {
    return view.data() >= body.data() && view.data() + view.size() <= body.data() + body.size();
  }
  const std::string& name() const { return sourceName; }
  /// The progress told of the reading (null: none).
  PluginProgress* progress() const { return reporter; }
  /// The 1-based line of offset; "\n", "\r\n" and a bare "\r" each end a line.
  std::size_t lineOf(std::size_t offset) const;
  /// "name:line:column" of offset; the column counts characters (UTF-8
  /// sequences) from 1.
  std::string where(std::size_t offset) const;
  /// Throws ImportFailure("name:line:col: message").
  [[noreturn]] void fail(std::size_t offset, const std::string& message) const;
  /// Throws ImportFailure("name: message").
  [[noreturn]] void failWhole(const std::string& message) const;

  /// Frees the text (its owner's memory, when there is one) once a parser
  /// is done with it and can no longer fail at a position: a large import
  /// then builds its graph without the text alongside.
  void releaseText();
  /// releaseText(), the owner's string handed to the caller to free
  /// (empty without an owner).
  std::string takeText();

  /// Tells the progress how far offset is; throws when it cancels. Cheap
  /// to call often: it reports once per 1 MiB.
  void progressAt(std::size_t offset) {
    if (offset >= nextReport) report(offset);
  }

 private:
  void report(std::size_t offset);
  bool endsLine(std::size_t i) const;

  std::string_view body;
  std::string sourceName;
  PluginProgress* reporter;
  std::size_t nextReport;
  std::string* owner;
};

/// text with a leading UTF-8 byte order mark removed.
std::string_view withoutBom(std::string_view text);
/// A JSON-style quoted rendering of an id for messages, cut when long.
std::string quoteId(std::string_view id);

}  // namespace vornis
