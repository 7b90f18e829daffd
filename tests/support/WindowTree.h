// The windows the system keeps, listed for tests that read them from outside: the top-level
// windows from the top down, and a window's children in the system's order.
#pragma once

#include <windows.h>

#include <vector>

namespace testing_support {

// Called by the system for each window it enumerates (stdcall on 32 bits, as it declares it).
inline BOOL CALLBACK CollectWindow(HWND w, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(w);
  return TRUE;
}

inline std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> found;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

inline std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace testing_support
