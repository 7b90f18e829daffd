#include <windows.h>

#include <cxxabi.h>

#include "Platform.h"

namespace {

// Where the last exception was raised: the return address of its call to __cxa_throw. The
// program has one thread, so one place suffices.
const void* gThrowSite = nullptr;

// The type of __cxa_throw's last argument, a destructor, as the library declares it: on 32-bit
// Windows it is called as a member function (thiscall).
template <class Object, class Type, class Destroy>
Destroy DestroyOf(void (*)(Object, Type, Destroy));
using Destroy = decltype(DestroyOf(&__cxxabiv1::__cxa_throw));

}  // namespace

// Every call to __cxa_throw in the executable comes here first, the C++ library's own calls
// included (operator new's std::bad_alloc): the link renames them (-Wl,--wrap=__cxa_throw, see
// CMakeLists.txt), and __real___cxa_throw is the library's function. The return address is
// read from where the call put it, which needs no frame pointer in the code that raised, nor
// in the library's throw and terminate functions, which have none on 32-bit Windows.
extern "C" {
[[noreturn]] void __real___cxa_throw(void* object, std::type_info* type, Destroy destroy);

[[noreturn]] void __wrap___cxa_throw(void* object, std::type_info* type, Destroy destroy) {
  gThrowSite = __builtin_return_address(0);
  __real___cxa_throw(object, type, destroy);
}
}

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

const void* ThrowSite() { return gThrowSite; }

}  // namespace forms::platform
