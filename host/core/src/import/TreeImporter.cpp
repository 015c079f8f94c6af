// Format detection and the file-level entry points.
#include <vornis/internal/TreeImporter.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "FormatSniffer.h"
#include "ImportFailure.h"
#include "InputFile.h"
#include "SourceText.h"
#include "TextImport.h"

namespace vornis {

namespace {

constexpr std::size_t TRIM_AFTER_BYTES = std::size_t(1) << 20;

std::string lowerExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// The first line of text, ended by "\n", "\r\n" or a bare "\r".
std::string_view firstLine(std::string_view text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

// After a Newick comment ("[...]", nesting) at the start of text: the rest,
// or npos when the comment does not close within text.
std::size_t afterComment(std::string_view text, std::size_t at) {
  int depth = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '[') ++depth;
    if (text[at] == ']' && --depth == 0) return at + 1;
  }
  return std::string_view::npos;
}

// The format of content that starts at first with a character other than
// '[': objects, Newick, or a delimited header.
TreeFormat formatAfterBlanks(std::string_view text, std::size_t first) {
  char c = text[first];
  if (c == '{') return TreeFormat::JSON_NESTED;
  if (c == '(') return TreeFormat::NEWICK;
  std::string_view line = firstLine(text.substr(first));
  if (line.find('\t') != std::string_view::npos) return TreeFormat::TSV;
  if (line.find(',') != std::string_view::npos || line.find(';') < line.size() - 1)
    return TreeFormat::CSV;
  std::size_t last = text.find_last_not_of(" \t\r\n");
  if (text[last] == ';') return TreeFormat::NEWICK;  // a one-node tree: "label;"
  return TreeFormat::UNKNOWN;
}

}  // namespace

TreeFormat formatFromExtension(const std::string& path) {
  std::string ext = lowerExtension(path);
  if (ext == "csv") return TreeFormat::CSV;
  if (ext == "tsv" || ext == "tab") return TreeFormat::TSV;
  if (ext == "nwk" || ext == "newick" || ext == "tre" || ext == "tree") return TreeFormat::NEWICK;
  return TreeFormat::UNKNOWN;
}

TreeFormat formatFromNameAndContent(const std::string& name, std::string_view head) {
  TreeFormat byExtension = formatFromExtension(name);
  if (byExtension != TreeFormat::UNKNOWN) return byExtension;
  TreeFormat byContent = detectFormatFromContent(head);
  if (lowerExtension(name) == "json")
    return byContent == TreeFormat::JSON_TABLE ? TreeFormat::JSON_TABLE : TreeFormat::JSON_NESTED;
  return byContent;
}

const char* treeFormatName(TreeFormat format) {
  switch (format) {
    case TreeFormat::JSON_NESTED:
      return "json-nested";
    case TreeFormat::JSON_TABLE:
      return "json-table";
    case TreeFormat::CSV:
      return "csv";
    case TreeFormat::TSV:
      return "tsv";
    case TreeFormat::NEWICK:
      return "newick";
    case TreeFormat::FOLDER:
      return "folder";
    case TreeFormat::UNKNOWN:
      break;
  }
  return "unknown";
}

TreeFormat detectFormatFromContent(std::string_view text) {
  text = withoutBom(text);
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return TreeFormat::UNKNOWN;
  if (text[first] != '[') return formatAfterBlanks(text, first);
  // '[' opens a JSON table, or a Newick comment before the tree: a table
  // row is an object, so anything else followed by a Newick tree is one.
  std::size_t next = text.find_first_not_of(" \t\r\n", first + 1);
  if (next == std::string_view::npos || text[next] == '{' || text[next] == ']')
    return TreeFormat::JSON_TABLE;
  std::size_t rest = first;
  while (rest < text.size() && text[rest] == '[') {
    rest = afterComment(text, rest);
    if (rest == std::string_view::npos) return TreeFormat::JSON_TABLE;
    rest = text.find_first_not_of(" \t\r\n", rest);
  }
  if (rest != std::string_view::npos && formatAfterBlanks(text, rest) == TreeFormat::NEWICK)
    return TreeFormat::NEWICK;
  return TreeFormat::JSON_TABLE;
}

TreeFormat detectFormat(const std::string& path) {
  struct stat info;
  if (path != "-" && stat(path.c_str(), &info) != 0) return TreeFormat::UNKNOWN;
  if (path != "-" && S_ISDIR(info.st_mode)) return TreeFormat::FOLDER;
  // A stream's first bytes would be gone once read: its name is all there is.
  if (path == "-" || !S_ISREG(info.st_mode)) return formatFromExtension(path);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return TreeFormat::UNKNOWN;
  char head[InputFile::SNIFF_BYTES];
  ssize_t got = read(fd, head, sizeof head);
  close(fd);
  if (got < 0) return TreeFormat::UNKNOWN;
  return formatFromNameAndContent(path, std::string_view(head, static_cast<std::size_t>(got)));
}

ImportResult importTree(const std::string& path, PluginProgress* progress) {
  return importTree(path, TreeFormat::UNKNOWN, progress);
}

ImportResult importTree(const std::string& path, TreeFormat format, PluginProgress* progress) {
  struct stat info;
  bool folder = path != "-" && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  if (format == TreeFormat::FOLDER || (folder && format == TreeFormat::UNKNOWN))
    return importFolder(path, progress);
  ImportResult result;
  result.format = format;
  InputFile input;
  try {
    input = InputFile::read(path, format);
  } catch (const ImportFailure& failure) {
    result.error = failure.what();
    return result;
  }
  // The text is handed over: a table frees it before building its graph.
  std::size_t bytes = input.content.size();
  ImportResult imported =
      importText(input.content, &input.content, input.format, input.name, progress);
  // The parse freed blocks of about the graph's size; glibc keeps freed
  // heap memory mapped unless asked, which showed as a quarter more
  // resident memory per node after a large import.
  if (bytes >= TRIM_AFTER_BYTES) malloc_trim(0);
  return imported;
}

ImportResult importTreeFromString(std::string_view text, TreeFormat format,
                                  const std::string& sourceName, PluginProgress* progress) {
  return importText(text, nullptr, format, sourceName, progress);
}

ImportResult importText(std::string_view text, std::string* owner, TreeFormat format,
                        const std::string& sourceName, PluginProgress* progress) {
  if (format == TreeFormat::UNKNOWN) format = detectFormatFromContent(text);
  switch (format) {
    case TreeFormat::JSON_NESTED:
      return importJsonNested(text, sourceName, progress);
    case TreeFormat::JSON_TABLE:
      return importJsonTableText(text, owner, sourceName, progress);
    case TreeFormat::CSV:
      return importDelimitedText(text, owner, ',', sourceName, progress);
    case TreeFormat::TSV:
      return importDelimitedText(text, owner, '\t', sourceName, progress);
    case TreeFormat::NEWICK:
      return importNewick(text, sourceName, progress);
    case TreeFormat::FOLDER:
    case TreeFormat::UNKNOWN:
      break;
  }
  ImportResult result;
  bool blank = withoutBom(text).find_first_not_of(" \t\r\n") == std::string_view::npos;
  result.error =
      sourceName + (blank ? ": empty input; expected a tree"
                          : ": cannot tell the format; expected JSON, CSV, TSV or Newick");
  return result;
}

}  // namespace vornis
