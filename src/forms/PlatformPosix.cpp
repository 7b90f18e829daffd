#include <dlfcn.h>
#include <execinfo.h>

#include <cstring>
#include <filesystem>

#include "Platform.h"

namespace forms::platform {

String SystemErrorText(unsigned code) { return FromUtf8(std::strerror(static_cast<int>(code))); }

ModuleInfo ModuleOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  // The main program reports itself as the path it was started by, or as "".
  std::filesystem::path path = info.dli_fname;
  if (path.empty()) {
    std::error_code error;
    path = std::filesystem::read_symlink("/proc/self/exe", error);
  }
  return {FromUtf8(path.filename().string()), reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
}

const void* ThrowSite() {
  // An exception nothing catches reaches std::terminate from inside __cxa_throw, before any
  // unwinding: the frame below the last one inside __cxa_throw is the code that raised it.
  // A sanitizer runtime puts a __cxa_throw of its own in front of the C++ library's, so both
  // are looked for.
  const auto inside = [](std::uintptr_t pc, const void* function) {
    const auto start = reinterpret_cast<std::uintptr_t>(function);
    return function && pc > start && pc - start < 4096;
  };
  const void* first = dlsym(RTLD_DEFAULT, "__cxa_throw");
  void* library = dlopen("libstdc++.so.6", RTLD_LAZY | RTLD_NOLOAD);
  const void* next = library ? dlsym(library, "__cxa_throw") : nullptr;
  if (library) dlclose(library);
  void* frames[32];
  const int count = backtrace(frames, 32);
  const void* site = nullptr;
  for (int i = 0; i + 1 < count; ++i) {
    const auto pc = reinterpret_cast<std::uintptr_t>(frames[i]);
    if (inside(pc, first) || inside(pc, next))
      site = static_cast<const char*>(frames[i + 1]) - 1;  // inside the call, not after it
  }
  return site;
}

}  // namespace forms::platform
