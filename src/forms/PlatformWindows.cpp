#include <windows.h>

#include <cxxabi.h>

#include "Platform.h"

namespace forms::platform {

namespace {

String ModuleFileName(HMODULE module) {
  String path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, reinterpret_cast<wchar_t*>(path.data()),
                                            static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

String WithoutDirectory(const String& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == String::npos ? path : path.substr(slash + 1);
}

}  // namespace

String ExecutablePath() { return ModuleFileName(nullptr); }

String ExecutableFileName() { return WithoutDirectory(ExecutablePath()); }

String LowerCase(const String& text) {
  String lower = text;
  if (!lower.empty())
    CharLowerBuffW(reinterpret_cast<wchar_t*>(lower.data()), static_cast<DWORD>(lower.size()));
  return lower;
}

String SystemErrorText(unsigned code) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  String result(reinterpret_cast<const char16_t*>(text), length);
  LocalFree(text);
  // The system ends its texts with a line break the boxes do not want.
  while (!result.empty() && (result.back() == u'\n' || result.back() == u'\r')) result.pop_back();
  return result;
}

ModuleInfo ModuleOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module))
    return {};
  return {WithoutDirectory(ModuleFileName(module)), reinterpret_cast<std::uintptr_t>(module)};
}

const void* ThrowSite() {
  // An exception nothing catches reaches std::terminate from inside __cxa_throw, before any
  // unwinding: the frame below the one inside __cxa_throw is the code that raised it.
  void* frames[32];
  const USHORT count = CaptureStackBackTrace(0, 32, frames, nullptr);
  const auto start = reinterpret_cast<std::uintptr_t>(&__cxxabiv1::__cxa_throw);
  for (USHORT i = 0; i + 1 < count; ++i) {
    const auto pc = reinterpret_cast<std::uintptr_t>(frames[i]);
    if (pc > start && pc - start < 512) return static_cast<const char*>(frames[i + 1]) - 1;
  }
  return nullptr;
}

}  // namespace forms::platform
