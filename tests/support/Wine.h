// Tells whether the tests run under Wine rather than Windows, for the few places where Wine's
// own implementation of a system part differs from Windows in a way a test cannot avoid.
#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {

inline bool RunningUnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace testing_support
