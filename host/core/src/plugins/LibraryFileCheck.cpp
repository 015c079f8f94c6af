#include "LibraryFileCheck.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vornis {
namespace {

#if defined(__x86_64__)
constexpr unsigned HOST_MACHINE = EM_X86_64;
#elif defined(__aarch64__)
constexpr unsigned HOST_MACHINE = EM_AARCH64;
#elif defined(__i386__)
constexpr unsigned HOST_MACHINE = EM_386;
#elif defined(__arm__)
constexpr unsigned HOST_MACHINE = EM_ARM;
#elif defined(__riscv)
constexpr unsigned HOST_MACHINE = EM_RISCV;
#elif defined(__powerpc64__)
constexpr unsigned HOST_MACHINE = EM_PPC64;
#elif defined(__s390x__)
constexpr unsigned HOST_MACHINE = EM_S390;
#else
constexpr unsigned HOST_MACHINE = EM_NONE;  // unknown: the machine is not checked
#endif
constexpr unsigned char HOST_CLASS = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr unsigned char HOST_BYTE_ORDER = ELFDATA2MSB;
#else
constexpr unsigned char HOST_BYTE_ORDER = ELFDATA2LSB;
#endif

std::string machineName(unsigned machine) {
  switch (machine) {
    case EM_X86_64:
      return "x86-64";
    case EM_386:
      return "x86";
    case EM_AARCH64:
      return "AArch64";
    case EM_ARM:
      return "ARM";
    case EM_RISCV:
      return "RISC-V";
    case EM_PPC64:
      return "PowerPC 64";
    case EM_PPC:
      return "PowerPC";
    case EM_S390:
      return "s390";
    case EM_MIPS:
      return "MIPS";
    case EM_SPARCV9:
      return "SPARC V9";
    case EM_LOONGARCH:
      return "LoongArch";
    default:
      return "machine " + std::to_string(machine);
  }
}

std::string fileKind(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// Loops because pread may deliver fewer bytes than asked. Reaching the end of the file early
// counts as failure, so true means the whole buffer was filled. The descriptor's own position is
// neither used nor moved.
bool readAt(int fd, void* buffer, std::size_t size, unsigned long long offset) {
  auto* bytes = static_cast<char*>(buffer);
  while (size > 0) {
    const ssize_t got = pread(fd, bytes, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got, size -= static_cast<std::size_t>(got), offset += static_cast<std::size_t>(got);
  }
  return true;
}

// Checks that the section headers and every section with bytes in the file
// lie within it. Linkers write the section headers last, so a cut anywhere
// removes them, also where every loadable segment lies before the cut (a
// library with debug information cut within that information): the loader
// never reads sections and loads such a file, and the first reader of its
// debug information, a sanitizer's symbolizer say, dies of SIGBUS.
template <typename Header, typename Shdr>
bool sectionsWithinFile(int fd, const Header& header, unsigned long long size,
                        std::string& reason) {
  if (header.e_shoff == 0) return true;  // no section headers at all
  if (header.e_shentsize != sizeof(Shdr)) {
    reason = "malformed ELF header: sections of " + std::to_string(header.e_shentsize) + " bytes";
    return false;
  }
  const unsigned long long first = header.e_shoff;
  Shdr zero;
  if (first + sizeof zero > size || !readAt(fd, &zero, sizeof zero, first)) {
    reason = "truncated file: the section headers start at byte " + std::to_string(first) +
             " but the file has " + std::to_string(size) + " bytes";
    return false;
  }
  // More than 0xff00 sections: the count is in the first header.
  const unsigned long long count = header.e_shnum != 0 ? header.e_shnum : zero.sh_size;
  const unsigned long long tableEnd = first + count * sizeof(Shdr);
  if (count > size / sizeof(Shdr) || tableEnd > size) {
    reason = "truncated file: the section headers end at byte " + std::to_string(tableEnd) +
             " but the file has " + std::to_string(size) + " bytes";
    return false;
  }
  std::vector<Shdr> sections(static_cast<std::size_t>(count));
  if (!readAt(fd, sections.data(), sections.size() * sizeof(Shdr), first)) {
    reason = "unreadable section headers";
    return false;
  }
  for (const Shdr& section : sections) {
    if (section.sh_type == SHT_NOBITS || section.sh_type == SHT_NULL) continue;
    const unsigned long long end =
        static_cast<unsigned long long>(section.sh_offset) + section.sh_size;
    if (end > size) {
      reason = "truncated file: a section ends at byte " + std::to_string(end) +
               " but the file has " + std::to_string(size) + " bytes";
      return false;
    }
  }
  return true;
}

// Checks that every loadable segment, and every section, lies within the
// file. Header, Phdr and Shdr are the Elf32 or Elf64 types of the host's
// own class and byte order.
template <typename Header, typename Phdr, typename Shdr>
bool segmentsWithinFile(int fd, unsigned long long size, std::string& reason) {
  Header header;
  if (!readAt(fd, &header, sizeof header, 0)) {
    reason = "truncated ELF header";
    return false;
  }
  if (header.e_type != ET_DYN) {
    reason = header.e_type == ET_EXEC  ? "an executable, not a shared library"
             : header.e_type == ET_REL ? "an object file, not a shared library"
                                       : "not a shared library";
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
  if (!segments.empty() &&
      !readAt(fd, segments.data(), segments.size() * sizeof(Phdr), header.e_phoff)) {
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
  return sectionsWithinFile<Header, Shdr>(fd, header, size, reason);
}

// The class, byte order and processor a library is built for, from the
// identification bytes and e_machine (which sits at byte 18 in both classes).
bool builtForThisHost(const unsigned char* start, std::string& reason) {
  const unsigned char fileClass = start[EI_CLASS], order = start[EI_DATA];
  const unsigned machine =
      order == ELFDATA2MSB ? (start[18] << 8) | start[19] : start[18] | (start[19] << 8);
  const std::string thisHost = ", this is " + hostArchitectureName();
  if (fileClass != HOST_CLASS) {
    const char* bits = fileClass == ELFCLASS32 ? "32-bit" : fileClass == ELFCLASS64 ? "64-bit" : "";
    reason = *bits ? std::string(bits) + " library built for " + machineName(machine) + thisHost
                   : "unknown ELF class " + std::to_string(fileClass);
    return false;
  }
  if (HOST_MACHINE != EM_NONE && machine != HOST_MACHINE) {
    reason = "built for " + machineName(machine) + thisHost;
    return false;
  }
  if (order != HOST_BYTE_ORDER) {
    reason =
        std::string(order == ELFDATA2MSB ? "big-endian" : "little-endian") + " library" + thisHost;
    return false;
  }
  return true;
}

bool elfFileIsLoadable(int fd, unsigned long long size, std::string& reason) {
  unsigned char start[20] = {};
  if (!readAt(fd, start, sizeof start, 0)) return true;  // too short: the loader says so
  if (std::memcmp(start, ELFMAG, SELFMAG) != 0) return true;
  if (!builtForThisHost(start, reason)) return false;
  if (HOST_CLASS == ELFCLASS64)
    return segmentsWithinFile<Elf64_Ehdr, Elf64_Phdr, Elf64_Shdr>(fd, size, reason);
  return segmentsWithinFile<Elf32_Ehdr, Elf32_Phdr, Elf32_Shdr>(fd, size, reason);
}

}  // namespace

bool isRegularFile(const struct stat& status, std::string& reason) {
  if (S_ISREG(status.st_mode)) return true;
  reason = fileKind(status.st_mode) + ", not a library file";
  return false;
}

std::string hostArchitectureName() {
  return machineName(HOST_MACHINE);
}

// The reason is not cleared here, so callers should pass it in empty. The result relies on that:
// when fstat fails, no reason has been written and the file passes.
bool libraryFileIsLoadable(const std::string& path, std::string& reason) {
  // Non-blocking: opening a FIFO must not wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat status;
  bool loadable = fstat(fd, &status) == 0 && isRegularFile(status, reason);
  if (loadable)
    loadable = elfFileIsLoadable(fd, static_cast<unsigned long long>(status.st_size), reason);
  close(fd);
  return loadable || reason.empty();
}

}  // namespace vornis
