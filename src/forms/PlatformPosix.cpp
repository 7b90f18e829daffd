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
  // unwinding: the frame below __cxa_throw's is the code that raised it.
  const auto start = reinterpret_cast<std::uintptr_t>(dlsym(RTLD_DEFAULT, "__cxa_throw"));
  void* frames[32];
  const int count = backtrace(frames, 32);
  for (int i = 0; start && i + 1 < count; ++i) {
    const auto pc = reinterpret_cast<std::uintptr_t>(frames[i]);
    if (pc > start && pc - start < 512)
      return static_cast<const char*>(frames[i + 1]) - 1;  // inside the call, not after it
  }
  return nullptr;
}

}  // namespace forms::platform
