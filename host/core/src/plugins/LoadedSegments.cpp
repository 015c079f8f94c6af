/*
 * Touches the file-backed pages of one loaded library, so that a missing page faults here. The
 * handle leads to a link_map, collect() copies the matching object's segments into a Search, and
 * readPages() walks each of them. Signal dispositions belong to the whole process, so other
 * threads also run with the default ones until they are put back.
 */
#include "LoadedSegments.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace vornis {
namespace {

struct Segment {
  std::uintptr_t start;
  std::size_t length;  // the part backed by the file (p_filesz)
  int protection;      // as mapped
};

// Travels through the void pointer of dl_iterate_phdr(): library goes in, segments and found come
// out. found tells a library without file-backed segments from one that was not met.
struct Search {
  const link_map* library;
  std::vector<Segment> segments;
  bool found = false;
};

int protectionOf(ElfW(Word) flags) {
  return (flags & PF_R ? PROT_READ : 0) | (flags & PF_W ? PROT_WRITE : 0) |
         (flags & PF_X ? PROT_EXEC : 0);
}

int collect(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  const char* name = info->dlpi_name ? info->dlpi_name : "";
  // Address and name must both match: l_addr is a load offset that can be 0 for a non-relocated
  // object, and a name may be empty. A null name compares as "".
  if (info->dlpi_addr != search->library->l_addr ||
      std::strcmp(name, search->library->l_name ? search->library->l_name : "") != 0)
    return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    // An empty file part has no page to check, and its end - 1 in readPages() would lie before the
    // segment.
    if (header.p_type != PT_LOAD || header.p_filesz == 0) continue;
    search->segments.push_back({info->dlpi_addr + header.p_vaddr,
                                static_cast<std::size_t>(header.p_filesz),
                                protectionOf(header.p_flags)});
  }
  search->found = true;
  // A nonzero result ends the iteration.
  return 1;
}

// Reads what the loader mapped, redzones between a sanitizer build's globals
// included: not the sanitizer's business.
__attribute__((no_sanitize("address"), noinline)) void readPages(const Segment& segment,
                                                                 std::uintptr_t page) {
  // mprotect() needs a page-aligned address: with pages of 4096 bytes, a start of 0x1234 gives
  // 0x1000.
  const std::uintptr_t first = segment.start & ~(page - 1), end = segment.start + segment.length;
  const bool unreadable = !(segment.protection & PROT_READ);
  if (unreadable)
    mprotect(reinterpret_cast<void*>(first), end - first, segment.protection | PROT_READ);
  volatile unsigned char sink = 0;
  // After the first read, at moves to page starts: from 0x1234 to 0x2000, then 0x3000. The
  // volatile access keeps the compiler from dropping reads whose value is unused.
  for (std::uintptr_t at = segment.start; at < end; at = (at & ~(page - 1)) + page)
    sink = *reinterpret_cast<const volatile unsigned char*>(at);
  sink = *reinterpret_cast<const volatile unsigned char*>(end - 1);
  static_cast<void>(sink);
  if (unreadable) mprotect(reinterpret_cast<void*>(first), end - first, segment.protection);
}

}  // namespace

bool readLoadedSegments(void* handle, std::string& reason) {
  link_map* library = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &library) != 0 || !library) {
    reason = "its loaded segments cannot be found";
    return false;
  }
  Search search{library, {}};
  dl_iterate_phdr(collect, &search);
  if (!search.found) {
    reason = "its loaded segments cannot be found";
    return false;
  }
  // A fault must end the process with its signal, not be reported as
  // something else or swallowed.
  struct sigaction standard {
  }, busBefore{}, segvBefore{};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGBUS, &standard, &busBefore);
  sigaction(SIGSEGV, &standard, &segvBefore);
  sigset_t faults, maskBefore;
  sigemptyset(&faults);
  sigaddset(&faults, SIGBUS);
  sigaddset(&faults, SIGSEGV);
  // This changes the mask of the calling thread only, which is the one that reads.
  pthread_sigmask(SIG_UNBLOCK, &faults, &maskBefore);
  const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  for (const Segment& segment : search.segments) readPages(segment, page);
  pthread_sigmask(SIG_SETMASK, &maskBefore, nullptr);
  sigaction(SIGSEGV, &segvBefore, nullptr);
  sigaction(SIGBUS, &busBefore, nullptr);
  return true;
}

}  // namespace vornis
