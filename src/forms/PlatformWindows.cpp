#include <windows.h>

#include <cxxabi.h>

#include "Platform.h"

namespace forms::platform {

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
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  String name(reinterpret_cast<const char16_t*>(path), length);
  const size_t slash = name.find_last_of(u"\\/");
  if (slash != String::npos) name.erase(0, slash + 1);
  return {name, reinterpret_cast<std::uintptr_t>(module)};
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
