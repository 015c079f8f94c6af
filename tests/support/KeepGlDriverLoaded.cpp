// Linked into every test binary. Mesa unloads its driver (*/dri/*_dri.so)
// when the X connection closes at exit; the few bytes the driver never frees
// are then reported by the sanitizer build's leak checker against an unknown
// module, which no suppression can name. Interposing dlclose keeps that one
// driver loaded, so its allocations stay attributed (and suppressed), while
// every other library is closed as usual.
#include <dlfcn.h>
#include <link.h>
#include <cstring>

extern "C" int dlclose(void* handle) {
  using DlcloseFunction = int (*)(void*);
  static const auto realDlclose = reinterpret_cast<DlcloseFunction>(dlsym(RTLD_NEXT, "dlclose"));
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) {
    const char* path = map->l_name;
    const std::size_t length = std::strlen(path);
    if (std::strstr(path, "/dri/") && length > 7 && std::strcmp(path + length - 7, "_dri.so") == 0)
      return 0;
  }
  return realDlclose ? realDlclose(handle) : -1;
}
