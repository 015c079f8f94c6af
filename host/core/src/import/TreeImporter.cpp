// The file-level entry points: the attribute table first, then the input.
#include <vornis/internal/TreeImporter.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include <memory>

#include "AttributeTable.h"
#include "FormatSniffer.h"
#include "ImportFailure.h"
#include "InputFile.h"
#include "SourceText.h"
#include "TextImport.h"

namespace vornis {

namespace {

// Size of the input text from which importTree() asks glibc to hand freed heap memory back.
constexpr std::size_t TRIM_AFTER_BYTES = std::size_t(1) << 20;

std::string counted(unsigned count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Gives an empty string when no table was joined. A table "a.csv" with 3 of 5 rows matched by id
// reads "a.csv: 3 of 5 rows joined onto 3 nodes by id, 2 rows matched no node".
std::string AttributeJoin::summary() const {
  if (table.empty()) return "";
  std::string text = table + ": ";
  // Without the test for rows > 0, a table with no rows would read "all 0 rows", as 0 matched
  // equals 0 present; it reads "0 of 0 rows" instead.
  text += matchedRows == rows && rows > 0
              ? "all " + counted(rows, "row", "rows")
              : std::to_string(matchedRows) + " of " + counted(rows, "row", "rows");
  text +=
      " joined onto " + counted(matchedNodes, "node", "nodes") + (byId ? " by id" : " by label");
  if (unmatchedRows > 0)
    text += ", " + counted(unmatchedRows, "row", "rows") +
            (unmatchedRows == 1 ? " matched no node" : " matched no node");
  return text;
}

ImportResult importTree(const std::string& path, PluginProgress* progress) {
  return importTree(path, ImportOptions(), progress);
}

ImportResult importTree(const std::string& path, TreeFormat format, PluginProgress* progress) {
  ImportOptions options;
  options.format = format;
  return importTree(path, options, progress);
}

// An ImportFailure from reading the attribute table or the input is turned into result.error here,
// so the caller checks the result instead of catching it.
ImportResult importTree(const std::string& path, const ImportOptions& options,
                        PluginProgress* progress) {
  ImportResult result;
  // The early error returns below carry the requested format; once a parser has run, its own
  // result is returned in place of this one.
  result.format = options.format;
  ImportContext context;
  context.keepAttributes = options.keepAttributes;
  // The table is read first: a bad one fails before a long import.
  std::unique_ptr<AttributeTable> table;
  if (!options.attributesPath.empty()) {
    try {
      table = AttributeTable::read(options.attributesPath);
    } catch (const ImportFailure& failure) {
      result.error = failure.what();
      return result;
    } catch (const std::bad_alloc&) {
      result.error = outOfMemoryMessage(options.attributesPath, 0);
      return result;
    }
    // The context only borrows the table, which the local unique_ptr keeps alive until the import
    // has returned.
    context.table = table.get();
  }
  struct stat info;
  // The path "-" is not looked up, so a folder of that name is not taken for one. stat() follows
  // symbolic links, so a link to a folder counts, and a failed stat() just means "not a folder"
  // and leaves the path to InputFile::read().
  bool folder = path != "-" && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  // A folder is detected only when no format was asked for; an explicit FOLDER goes to the folder
  // import whatever the path turns out to be.
  if (options.format == TreeFormat::FOLDER || (folder && options.format == TreeFormat::UNKNOWN))
    return importFolderWith(path, progress, context);
  InputFile input;
  try {
    input = InputFile::read(path, options.format);
  } catch (const ImportFailure& failure) {
    result.error = failure.what();
    return result;
  }
  // The text is handed over: a table frees it before building its graph.
  std::size_t bytes = input.content.size();
  // The view and the owner name the same string. A table format may empty input.content during
  // this call, which is why its size was taken beforehand for the trim below.
  ImportResult imported =
      importText(input.content, &input.content, input.format, input.name, progress, context);
  // Read by its content against what its extension says: the user is told.
  if (imported.ok() && !input.note.empty())
    imported.warnings.insert(imported.warnings.begin(), input.note);
  // The parse freed blocks of about the graph's size; glibc keeps freed
  // heap memory mapped unless asked, which showed as a quarter more
  // resident memory per node after a large import.
  if (bytes >= TRIM_AFTER_BYTES) malloc_trim(0);
  return imported;
}

ImportResult importTreeFromString(std::string_view text, TreeFormat format,
                                  const std::string& sourceName, PluginProgress* progress) {
  // With a null owner the text stays the caller's: a table format drops its view of it but frees
  // nothing.
  return importText(text, nullptr, format, sourceName, progress, ImportContext());
}

ImportResult importText(std::string_view text, std::string* owner, TreeFormat format,
                        const std::string& sourceName, PluginProgress* progress,
                        const ImportContext& context) {
  // Detection runs only for UNKNOWN, but its answer then passes through resolveRequested() like a
  // requested format does. That step sees just the first SNIFF_BYTES; substr() shortens the count
  // for a smaller text.
  if (format == TreeFormat::UNKNOWN) format = detectFormatFromContent(text);
  format = resolveRequested(format, text.substr(0, InputFile::SNIFF_BYTES));
  switch (format) {
    case TreeFormat::JSON_NESTED:
      return importJsonNestedText(text, sourceName, progress, context);
    case TreeFormat::JSON_TABLE:
      // Only the table formats are given the owner, as they can drop the text before building the
      // graph. The other parsers leave it allocated until they return.
      return importJsonTableText(text, owner, sourceName, progress, context);
    case TreeFormat::CSV:
      return importDelimitedText(text, owner, ',', sourceName, progress, context);
    case TreeFormat::TSV:
      return importDelimitedText(text, owner, '\t', sourceName, progress, context);
    case TreeFormat::NEWICK:
      return importNewickText(text, sourceName, progress, context);
    case TreeFormat::NCDU:
      return importNcduText(text, sourceName, progress, context);
    case TreeFormat::PATHS:
      return importPathListText(text, sourceName, progress, context);
    case TreeFormat::NEXUS:
      return importNexusText(text, sourceName, progress, context);
    case TreeFormat::PHYLOXML:
      return importPhyloXmlText(text, sourceName, progress, context);
    // These values have no text parser, so a format still among them after resolving ends in the
    // error below.
    case TreeFormat::FOLDER:
    case TreeFormat::JSON:
    case TreeFormat::UNKNOWN:
      break;
  }
  ImportResult result;
  // The byte order mark goes first, since it is not among the blanks searched for: a text of only
  // a mark and a newline then counts as empty, not as an unknown format.
  bool blank = withoutBom(text).find_first_not_of(" \t\r\n") == std::string_view::npos;
  result.error = sourceName + ": " +
                 (blank ? std::string("empty input; expected a tree") : unknownFormatMessage(text));
  return result;
}

}  // namespace vornis
