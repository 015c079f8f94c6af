// Format detection and the file-level entry points.
#include <vornis/TreeImporter.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "SourceText.h"

namespace vornis {

namespace {

constexpr std::size_t SNIFF_BYTES = 4096;
// Node ids are 32-bit, and a device such as /dev/zero never ends: refuse
// more than this.
constexpr std::size_t MAX_FILE_BYTES = std::size_t(1) << 32;

std::string lowerExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reads up to limit bytes; false with errno set on failure.
bool readFile(const std::string& path, std::string& content, std::size_t limit) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  content.clear();
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && info.st_size > 0)
    content.reserve(std::min<std::size_t>(limit, info.st_size));
  char buffer[1 << 16];
  for (;;) {
    std::size_t want = std::min(sizeof buffer, limit - content.size());
    std::size_t got = want ? std::fread(buffer, 1, want, file) : 0;
    content.append(buffer, got);
    if (got < want || content.size() >= limit) break;
  }
  bool failed = std::ferror(file);
  int savedErrno = errno;
  std::fclose(file);
  errno = failed ? (savedErrno ? savedErrno : EIO) : 0;
  return !failed;
}

TreeFormat formatFromExtension(const std::string& ext) {
  if (ext == "csv") return TreeFormat::CSV;
  if (ext == "tsv" || ext == "tab") return TreeFormat::TSV;
  if (ext == "nwk" || ext == "newick" || ext == "tre" || ext == "tree") return TreeFormat::NEWICK;
  return TreeFormat::UNKNOWN;
}

}  // namespace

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
  char c = text[first];
  if (c == '{') return TreeFormat::JSON_NESTED;
  if (c == '[') return TreeFormat::JSON_TABLE;
  if (c == '(') return TreeFormat::NEWICK;
  std::string_view line = text.substr(first, text.find('\n', first) - first);
  if (line.find('\t') != std::string_view::npos) return TreeFormat::TSV;
  if (line.find(',') != std::string_view::npos || line.find(';') < line.size() - 1)
    return TreeFormat::CSV;
  std::size_t last = text.find_last_not_of(" \t\r\n");
  if (text[last] == ';') return TreeFormat::NEWICK;  // a one-node tree: "label;"
  return TreeFormat::UNKNOWN;
}

TreeFormat detectFormat(const std::string& path) {
  if (isDirectory(path)) return TreeFormat::FOLDER;
  std::string ext = lowerExtension(path);
  TreeFormat byExtension = formatFromExtension(ext);
  if (byExtension != TreeFormat::UNKNOWN) return byExtension;
  std::string head;
  if (!readFile(path, head, SNIFF_BYTES)) return TreeFormat::UNKNOWN;
  TreeFormat byContent = detectFormatFromContent(head);
  if (ext == "json")
    return byContent == TreeFormat::JSON_TABLE ? TreeFormat::JSON_TABLE : TreeFormat::JSON_NESTED;
  return byContent;
}

ImportResult importTree(const std::string& path, PluginProgress* progress) {
  return importTree(path, TreeFormat::UNKNOWN, progress);
}

ImportResult importTree(const std::string& path, TreeFormat format, PluginProgress* progress) {
  if (format == TreeFormat::UNKNOWN) format = detectFormat(path);
  if (format == TreeFormat::FOLDER) return importFolder(path, progress);
  ImportResult result;
  std::string content;
  if (!readFile(path, content, MAX_FILE_BYTES)) {
    result.error = path + ": cannot read: " + std::strerror(errno);
    return result;
  }
  if (content.size() >= MAX_FILE_BYTES) {
    result.error = path + ": too large; expected at most 4 GiB";
    return result;
  }
  if (format == TreeFormat::UNKNOWN) format = detectFormatFromContent(content);
  return importTreeFromString(content, format, path, progress);
}

ImportResult importTreeFromString(std::string_view text, TreeFormat format,
                                  const std::string& sourceName, PluginProgress* progress) {
  if (format == TreeFormat::UNKNOWN) format = detectFormatFromContent(text);
  switch (format) {
    case TreeFormat::JSON_NESTED:
      return importJsonNested(text, sourceName, progress);
    case TreeFormat::JSON_TABLE:
      return importJsonTable(text, sourceName, progress);
    case TreeFormat::CSV:
      return importDelimited(text, ',', sourceName, progress);
    case TreeFormat::TSV:
      return importDelimited(text, '\t', sourceName, progress);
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
