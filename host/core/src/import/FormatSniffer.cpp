/*
 * Tells which tree format an input holds, from its name and its first bytes. Detection by path
 * takes folders and inputs that cannot be peeked at apart, reads one head of a regular file,
 * unpacks it when it is zstd, and hands it on with the name. The name's extension then decides,
 * unless the bytes are binary or show a format that is certain by content; without a known
 * extension the content decides alone. The content checks run from the most telling first
 * character to the vaguest guess, so their order is part of the result. Nothing is kept between
 * calls, and the same table of names serves printing and parsing a format.
 */
#include "FormatSniffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "InputFile.h"
#include "PathLine.h"
#include "SourceText.h"
#include "TableColumns.h"
#include "Zstd.h"

namespace vornis {

namespace {

// A longer text is judged by this much only, and its last line, which may be cut, is then ignored.
constexpr std::size_t PATH_SNIFF_BYTES = 4096;
constexpr std::size_t BINARY_SNIFF_BYTES = 4096;

// The same four characters as the " \t\r\n" sets searched for below; the two must agree, or a
// skipped blank could be taken for content.
bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A NUL or another control byte than the blanks among the first bytes:
// no text format this reads holds one, so the content is binary data, told
// as such rather than as a table whose header is wrong.
bool looksBinary(std::string_view text) {
  // The limit bounds the work on a long head; a control byte further on goes unnoticed.
  text = text.substr(0, BINARY_SNIFF_BYTES);
  return std::any_of(text.begin(), text.end(), [](char c) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
    // byte without this cast.
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 && !isBlank(c);
  });
}

// The first line of text, ended by "\n", "\r\n" or a bare "\r".
std::string_view firstLine(std::string_view text) {
  // Without a line end the search gives npos, and substr then returns the whole text.
  return text.substr(0, text.find_first_of("\r\n"));
}

// After a Newick comment ("[...]", nesting) at the start of text: the rest,
// or npos when the comment does not close within text.
std::size_t afterComment(std::string_view text, std::size_t at) {
  // Counts open brackets, so an inner "]" does not end the comment: for "[a[b]c](x);" from 0 the
  // depth goes 1, 2, 1, 0 and the result is 7, the "(". The character at the start must be a "[",
  // otherwise the first "]" would take the depth below zero.
  int depth = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '[') ++depth;
    if (text[at] == ']' && --depth == 0) return at + 1;
  }
  return std::string_view::npos;
}

// Whether text, at the '[' at first, starts as an ncdu export does:
// "[1,2,{" (blanks allowed between the tokens).
bool startsLikeNcdu(std::string_view text, std::size_t first) {
  std::size_t at = first + 1;
  auto skipBlanks = [&] {
    while (at < text.size() && isBlank(text[at])) ++at;
  };
  // Each round takes one number and the comma after it, so "[1,2]" fails in the second round,
  // where "]" stands in the comma's place. That keeps a plain array of numbers from passing as an
  // export.
  for (int number = 0; number < 2; ++number) {
    skipBlanks();
    std::size_t digits = at;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) ++at;
    if (at == digits) return false;
    skipBlanks();
    if (at >= text.size() || text[at] != ',') return false;
    ++at;
  }
  skipBlanks();
  return at < text.size() && text[at] == '{';
}

// Compares a prefix without regard to case; lowerWord must be lower case already, since only text
// is folded. What follows the word is not looked at.
bool startsWithWord(std::string_view text, std::string_view lowerWord) {
  if (text.size() < lowerWord.size()) return false;
  for (std::size_t i = 0; i < lowerWord.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != lowerWord[i]) return false;
  return true;
}

// The local name of the first element of XML text ("phyloxml" for
// "<?xml ...?><!-- --><phy:phyloxml ...>"); empty when none is seen.
std::string xmlRoot(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    at = text.find('<', at);
    if (at == std::string_view::npos || at + 1 >= text.size()) return std::string();
    const char next = text[at + 1];
    // These can stand before the root element, so they are skipped. A comment is searched for
    // "-->" because it may hold a ">" of its own; anything else ends at the next ">".
    if (next == '?' || next == '!') {  // a declaration, a comment, a DOCTYPE
      const std::size_t end =
          text.substr(at, 4) == "<!--" ? text.find("-->", at) : text.find('>', at);
      if (end == std::string_view::npos) return std::string();
      // For a comment this lands inside its "-->", which does no harm: the next round searches for
      // a "<" from there.
      at = end + 1;
      continue;
    }
    std::size_t end = at + 1;
    while (end < text.size() && !isBlank(text[end]) && text[end] != '>' && text[end] != '/') ++end;
    std::string name(text.substr(at + 1, end - at - 1));
    // Drops the namespace prefix, so "phy:phyloxml" and "phyloxml" compare equal.
    const std::size_t colon = name.find(':');
    if (colon != std::string::npos) name.erase(0, colon + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
  }
  return std::string();
}

// Formats whose content says beyond doubt what it is: they win over an
// extension that says otherwise.
bool certainByContent(TreeFormat format) {
  return format == TreeFormat::NEXUS || format == TreeFormat::PHYLOXML ||
         format == TreeFormat::NCDU;
}

// The format of content that starts at first with a character other than
// '[': objects, Newick, a tree table, a path list, or a delimited header.
TreeFormat formatAfterBlanks(std::string_view text, std::size_t first) {
  // The caller guarantees that first is the index of a character that is not blank; the first line
  // is therefore never empty and the search for the last such character below always succeeds.
  char c = text[first];
  if (c == '{') return TreeFormat::JSON_NESTED;
  if (c == '#' && startsWithWord(text.substr(first), "#nexus")) return TreeFormat::NEXUS;
  if (c == '<')
    return xmlRoot(text.substr(first)) == "phyloxml" ? TreeFormat::PHYLOXML : TreeFormat::UNKNOWN;
  if (c == '(') return TreeFormat::NEWICK;
  std::string_view line = firstLine(text.substr(first));
  // A header that names a tree's columns is stronger evidence than a mere separator, so these
  // three checks come before the path list and the loose guesses. Tab is tried before comma, and
  // the semicolon only when the line has no comma.
  if (line.find('\t') != std::string_view::npos && TableColumns::namesTree(line, '\t'))
    return TreeFormat::TSV;
  if (line.find(',') != std::string_view::npos && TableColumns::namesTree(line, ','))
    return TreeFormat::CSV;
  if (line.find(',') == std::string_view::npos && TableColumns::namesTree(line, ';'))
    return TreeFormat::CSV;
  // Has to come before the separator guesses: a path may contain a comma, and a list starting with
  // such a path would otherwise be taken for CSV.
  if (looksLikePathList(text.substr(first))) return TreeFormat::PATHS;
  if (line.find('\t') != std::string_view::npos) return TreeFormat::TSV;
  // A semicolon counts as a separator only when something follows it. In "a;b" it is at 1, below
  // 2, so this is CSV; in "label;" it is at 5, not below 5, and the text goes on to the Newick
  // check. A missing semicolon gives npos, which is never below the size.
  if (line.find(',') != std::string_view::npos || line.find(';') < line.size() - 1)
    return TreeFormat::CSV;
  std::size_t last = text.find_last_not_of(" \t\r\n");
  if (text[last] == ';') return TreeFormat::NEWICK;  // a one-node tree: "label;"
  return TreeFormat::UNKNOWN;
}

}  // namespace

// Only the part after the last slash is searched, so a dot in a folder's name does not count. A
// name whose only dot is its first character, such as ".csv", has no extension.
std::string lowerExtension(const std::string& path, bool throughZst) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto extensionOf = [](const std::string& file) {
    std::size_t dot = file.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::string();
    std::string ext = file.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
  };
  std::string ext = extensionOf(name);
  // The 4 is the length of ".zst" in any case: "t.CSV.zst" becomes "t.CSV", which gives "csv".
  // Only one such ending is removed.
  if (throughZst && ext == "zst") ext = extensionOf(name.substr(0, name.size() - 4));
  return ext;
}

// UNKNOWN does not mean that the extension is wrong: .json and .txt end here too, and the caller
// settles them by content.
TreeFormat formatFromExtension(const std::string& path) {
  std::string ext = lowerExtension(path);
  if (ext == "csv") return TreeFormat::CSV;
  if (ext == "tsv" || ext == "tab") return TreeFormat::TSV;
  if (ext == "nwk" || ext == "newick" || ext == "tre" || ext == "tree") return TreeFormat::NEWICK;
  if (ext == "nex" || ext == "nexus" || ext == "nxs") return TreeFormat::NEXUS;
  if (ext == "xml" || ext == "phyloxml") return TreeFormat::PHYLOXML;
  if (ext == "paths" || ext == "lst") return TreeFormat::PATHS;
  return TreeFormat::UNKNOWN;
}

// Content that shows neither a table nor an ncdu export still resolves to nested JSON, so JSON
// itself is never returned.
TreeFormat resolveRequested(TreeFormat requested, std::string_view head) {
  if (requested != TreeFormat::JSON) return requested;
  TreeFormat byContent = detectFormatFromContent(head);
  if (byContent == TreeFormat::JSON_TABLE || byContent == TreeFormat::NCDU) return byContent;
  return TreeFormat::JSON_NESTED;
}

TreeFormat formatFromNameAndContent(const std::string& name, std::string_view head,
                                    std::string* note) {
  // Comes before the extension, so that binary data named "t.csv" is reported as unknown and not
  // read as a table.
  if (looksBinary(withoutBom(head))) return TreeFormat::UNKNOWN;
  TreeFormat byExtension = formatFromExtension(name);
  if (byExtension != TreeFormat::UNKNOWN) {
    const TreeFormat byContent = detectFormatFromContent(head);
    // An extension yields only to content that is certain. A .paths file whose first line has
    // commas stays a path list, while "#NEXUS" in a .nwk file wins; an empty head changes nothing.
    if (byContent == byExtension || !certainByContent(byContent)) return byExtension;
    if (note)
      *note = name + ": read as " + treeFormatTitle(byContent) + ", as its content says (its " +
              "extension says " + treeFormatTitle(byExtension) + ")";
    return byContent;
  }
  std::string ext = lowerExtension(name);
  if (ext == "json") return resolveRequested(TreeFormat::JSON, head);
  TreeFormat byContent = detectFormatFromContent(head);
  // A .txt file holding just "hello" has no slash to prove a path list, yet it is read as one.
  if (ext == "txt" && byContent == TreeFormat::UNKNOWN) return TreeFormat::PATHS;
  return byContent;
}

// A single line that does not parse, holds a tab in its path or differs from the others in having
// a size refuses the whole text. At least one slash is needed as well, since a column of plain
// words would otherwise pass.
bool looksLikePathList(std::string_view text) {
  text = withoutBom(text);
  // Measured before the cut, as it decides whether a last line without a line end is complete and
  // counts.
  bool whole = text.size() <= PATH_SNIFF_BYTES;
  if (!whole) text = text.substr(0, PATH_SNIFF_BYTES);
  bool anySlash = false, anyLine = false, sized = false;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) {
      if (!whole) break;  // a line cut by the sniff proves nothing
      end = text.size();
    }
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Skips blank lines, and also the empty piece that "\r\n" leaves between its two characters.
    if (line.empty()) continue;
    PathLine parsed;
    if (!parsePathLine(line, parsed) || parsed.path.find('\t') != std::string_view::npos)
      return false;
    // The first line that is not empty sets whether sizes are expected; the later ones must agree
    // with it.
    if (anyLine && parsed.sized != sized) return false;
    sized = parsed.sized;
    anyLine = true;
    anySlash = anySlash || parsed.path.find('/') != std::string_view::npos;
  }
  return anyLine && anySlash;
}

// These names are also what treeFormatFromName compares with, so they must stay lower case. It
// accepts only some of them: "folder", "json-nested" and "json-table" cannot be requested by name.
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
    case TreeFormat::NCDU:
      return "ncdu";
    case TreeFormat::PATHS:
      return "paths";
    case TreeFormat::JSON:
      return "json";
    case TreeFormat::NEXUS:
      return "nexus";
    case TreeFormat::PHYLOXML:
      return "phyloxml";
    case TreeFormat::UNKNOWN:
      break;
  }
  return "unknown";
}

// Worded with an article where one is needed, because the titles are placed after "read as" and
// "says" in messages.
const char* treeFormatTitle(TreeFormat format) {
  switch (format) {
    case TreeFormat::JSON_NESTED:
      return "nested JSON";
    case TreeFormat::JSON_TABLE:
      return "a JSON table";
    case TreeFormat::CSV:
      return "CSV";
    case TreeFormat::TSV:
      return "TSV";
    case TreeFormat::NEWICK:
      return "Newick";
    case TreeFormat::FOLDER:
      return "a folder";
    case TreeFormat::NCDU:
      return "an ncdu export";
    case TreeFormat::PATHS:
      return "a path list";
    case TreeFormat::JSON:
      return "JSON";
    case TreeFormat::NEXUS:
      return "NEXUS";
    case TreeFormat::PHYLOXML:
      return "phyloXML";
    case TreeFormat::UNKNOWN:
      break;
  }
  return "an unknown format";
}

// Must list the same formats as the candidates in treeFormatFromName, or users are offered a name
// that is refused.
const char* treeFormatNames() {
  return "json|csv|tsv|newick|nexus|phyloxml|ncdu|paths";
}

std::string unknownFormatMessage(std::string_view head) {
  head = withoutBom(head);
  std::string looks;
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  const std::string_view rest = first == std::string_view::npos ? head : head.substr(first);
  // The signatures are tested before the binary check: gzip and zip both start with control bytes
  // and would otherwise be reported only as binary data.
  if (head.size() >= 2 && static_cast<unsigned char>(head[0]) == 0x1f &&
      static_cast<unsigned char>(head[1]) == 0x8b) {
    looks = "gzip-compressed data (decompress it first)";
  } else if (head.substr(0, 4) == "PK\x03\x04") {
    looks = "a zip archive";
  } else if (head.substr(0, 5) == "%PDF-") {
    looks = "a PDF document";
  } else if (!rest.empty() && rest[0] == '<') {
    const std::string root = xmlRoot(rest);
    looks = root.empty() ? std::string("XML") : "XML whose root is <" + root + ">";
  } else if (looksBinary(head)) {
    looks = "binary data";
  } else {
    // Quotes at most 40 bytes of the first line that has content, and marks a longer one with an
    // ellipsis.
    std::string start(firstLine(rest).substr(0, 40));
    if (firstLine(rest).size() > 40) start += "…";
    looks = "text starting \"" + start + "\"";
  }
  return "cannot tell the format of " + looks +
         "; expected JSON, CSV, TSV, Newick, NEXUS, phyloXML, an ncdu export or a path list";
}

// Ignores case. When no candidate matches, format is left as it was.
bool treeFormatFromName(std::string_view name, TreeFormat& format) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (TreeFormat candidate :
       {TreeFormat::JSON, TreeFormat::CSV, TreeFormat::TSV, TreeFormat::NEWICK, TreeFormat::NEXUS,
        TreeFormat::PHYLOXML, TreeFormat::NCDU, TreeFormat::PATHS}) {
    if (lower == treeFormatName(candidate)) {
      format = candidate;
      return true;
    }
  }
  return false;
}

// Blank or empty text is UNKNOWN, but text opening with "[" always gets an answer: a JSON table is
// the fallback when neither an export nor a Newick tree shows.
TreeFormat detectFormatFromContent(std::string_view text) {
  text = withoutBom(text);
  if (looksBinary(text)) return TreeFormat::UNKNOWN;
  std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return TreeFormat::UNKNOWN;
  if (text[first] != '[') return formatAfterBlanks(text, first);
  // '[' opens a JSON table (rows are objects), an ncdu export ("[1,2,{"),
  // or a Newick comment before the tree.
  std::size_t next = text.find_first_not_of(" \t\r\n", first + 1);
  // A lone "[" and an empty array "[]" count as tables too.
  if (next == std::string_view::npos || text[next] == '{' || text[next] == ']')
    return TreeFormat::JSON_TABLE;
  // Must precede the comment loop, which would take the brackets of an export for a Newick
  // comment.
  if (startsLikeNcdu(text, first)) return TreeFormat::NCDU;
  std::size_t rest = first;
  // Several comments may precede the tree. In "[&R] (A,B);" the comment ends before 4, the next
  // character is the "(" at 5, and the text is Newick. For "[1,2]" nothing follows the bracket, so
  // rest becomes npos, the loop ends and the text is a table.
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
  // "-" is never passed to stat, so info is unset for it; each later use of info is guarded by the
  // same test.
  if (path != "-" && stat(path.c_str(), &info) != 0) return TreeFormat::UNKNOWN;
  if (path != "-" && S_ISDIR(info.st_mode)) return TreeFormat::FOLDER;
  // A stream's first bytes would be gone once read: its name is all there is.
  if (path == "-" || !S_ISREG(info.st_mode)) return formatFromExtension(path);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return TreeFormat::UNKNOWN;
  char head[InputFile::SNIFF_BYTES];
  // One read is enough, even if it returns less than asked, since the checks work on any prefix.
  // An empty file gives zero bytes and is then judged by its extension.
  ssize_t got = read(fd, head, sizeof head);
  close(fd);
  if (got < 0) return TreeFormat::UNKNOWN;
  std::string_view bytes(head, static_cast<std::size_t>(got));
  if (isZstd(bytes)) {
    // The format is that of the unpacked bytes, so a prefix of them is judged. The path is passed
    // on unchanged, because the extension lookup sees through ".zst" itself.
    std::string inner = zstdPrefix(bytes, InputFile::SNIFF_BYTES);
    return formatFromNameAndContent(path, inner);
  }
  return formatFromNameAndContent(path, bytes);
}

}  // namespace vornis
