// The operating system's services on Linux and other POSIX systems. Where a service is
// Linux's own (/proc), the other systems take the fallback beside it.
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <stdexcept>

#include "Platform.h"

namespace forms::platform {

String ExecutablePath() {
  std::error_code error;
  // Linux names the executable in /proc; elsewhere the name it was started by stands in.
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
#if defined(__GLIBC__)
  if (error) path = program_invocation_name;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
  if (error) path = getprogname();
#endif
  return FromUtf8(path.string());
}

String ExecutableFileName() {
  return FromUtf8(std::filesystem::path(ToUtf8(ExecutablePath())).filename().string());
}

String LowerCase(const String& text) {
  // The C library's Unicode tables, whatever locale the program runs in; where the system
  // has no UTF-8 locale, letters outside ASCII stay as they are.
  static const std::locale unicode = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  const auto& ctype = std::use_facet<std::ctype<wchar_t>>(unicode);
  String lower;
  lower.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                      text[i + 1] < 0xE000;
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    const auto mapped = static_cast<char32_t>(ctype.tolower(static_cast<wchar_t>(c)));
    if (mapped >= 0x10000) {
      lower += static_cast<char16_t>(0xD800 + ((mapped - 0x10000) >> 10));
      lower += static_cast<char16_t>(0xDC00 + ((mapped - 0x10000) & 0x3FF));
    } else {
      lower += static_cast<char16_t>(mapped);
    }
  }
  return lower;
}

String SystemErrorText(unsigned code) { return FromUtf8(std::strerror(static_cast<int>(code))); }

ModuleInfo ModuleOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  // The main program reports itself as the path it was started by, or as "".
  const std::filesystem::path path = info.dli_fname;
  return {path.empty() ? ExecutableFileName() : FromUtf8(path.filename().string()),
          reinterpret_cast<std::uintptr_t>(info.dli_fbase)};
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
