#include "LibraryFileCheck.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <vector>

namespace vornis {
namespace {

// Reads the program header table and checks that every loadable segment
// lies within the file. Header and Phdr are the Elf32 or Elf64 types.
template <typename Header, typename Phdr>
bool segmentsWithinFile(std::ifstream& file, unsigned long long size, std::string& reason) {
  Header header;
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(&header), sizeof header)) {
    reason = "truncated ELF header";
    return false;
  }
  const unsigned long long tableEnd =
      header.e_phoff + static_cast<unsigned long long>(header.e_phnum) * header.e_phentsize;
  if (header.e_phentsize != sizeof(Phdr) || tableEnd > size) {
    reason = "truncated file: the program headers end at byte " + std::to_string(tableEnd) +
             " but the file has " + std::to_string(size) + " bytes";
    return false;
  }
  std::vector<Phdr> segments(header.e_phnum);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  if (!segments.empty() &&
      !file.read(reinterpret_cast<char*>(segments.data()),
                 static_cast<std::streamsize>(segments.size() * sizeof(Phdr)))) {
    reason = "unreadable program headers";
    return false;
  }
  for (const Phdr& segment : segments) {
    if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
    const unsigned long long end =
        static_cast<unsigned long long>(segment.p_offset) + segment.p_filesz;
    if (end > size) {
      reason = "truncated file: a segment ends at byte " + std::to_string(end) +
               " but the file has " + std::to_string(size) + " bytes";
      return false;
    }
  }
  return true;
}

}  // namespace

bool libraryFileIsComplete(const std::string& path, std::string& reason) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return true;
  const auto end = file.tellg();
  if (end < 0) return true;
  const auto size = static_cast<unsigned long long>(end);
  unsigned char ident[EI_NIDENT] = {};
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(ident), EI_NIDENT)) return true;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return true;
  if (ident[EI_CLASS] == ELFCLASS64)
    return segmentsWithinFile<Elf64_Ehdr, Elf64_Phdr>(file, size, reason);
  if (ident[EI_CLASS] == ELFCLASS32)
    return segmentsWithinFile<Elf32_Ehdr, Elf32_Phdr>(file, size, reason);
  return true;
}

}  // namespace vornis
