// What the Windows test programs that drive the real Orvex.exe share: starting it, finding its
// windows and controls by their texts, and waiting for what they need with a long deadline,
// each check printed as "ok" or "FAILED" and counted.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace probe {

inline DWORD gProcessId = 0;
inline int gFailures = 0;

inline bool Check(bool condition, const char* what) {
  std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
  std::fflush(stdout);
  if (!condition) ++gFailures;
  return condition;
}

// Polls until the condition holds, for up to a minute (a loaded machine is slow, not wrong);
// when it does not, says what was awaited and counts a failure.
inline bool WaitFor(const std::function<bool()>& condition, const char* what) {
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (!condition()) {
    if (GetTickCount64() > deadline) {
      std::printf("FAILED: timed out after 60 s waiting for %s\n", what);
      std::fflush(stdout);
      ++gFailures;
      return false;
    }
    Sleep(10);
  }
  return true;
}

inline std::wstring TextOf(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return buffer;
}

inline std::wstring ClassOf(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

// The text in UTF-8, for printing: the C runtime's wide printing gives up on characters
// outside its locale's code page, and the program's reports are Chinese characters.
inline std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), size,
                      nullptr, nullptr);
  return utf8;
}

// The program's visible top-level windows with the given caption.
inline std::vector<HWND> Windows(const std::wstring& caption) {
  struct Search {
    std::wstring Caption;
    std::vector<HWND> Found;
  } search{caption, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == gProcessId && IsWindowVisible(w) && TextOf(w) == s->Caption)
          s->Found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The visible child window with the given text.
inline HWND Child(HWND parent, const std::wstring& text) {
  struct Search {
    std::wstring Text;
    HWND Found = nullptr;
  } search{text};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (TextOf(w) == s->Text && IsWindowVisible(w)) {
          s->Found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// The texts of every child window, each followed by "|".
inline std::wstring ChildTexts(HWND parent) {
  std::wstring texts;
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        *reinterpret_cast<std::wstring*>(p) += TextOf(w) + L"|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// The child windows, in the order the system keeps them.
inline std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> found;
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The box the program opens: a dialog of its process, captioned with the program's title.
inline HWND OpenBox() {
  for (HWND w : Windows(L"Orvex"))
    if (ClassOf(w) == L"#32770") return w;
  return nullptr;
}

// Starts the program given by its path (a Unix path is taken as Wine maps it, on drive Z:).
// Exits the test with 2 when it cannot be started.
inline PROCESS_INFORMATION Start(std::string path, STARTUPINFOA startup = {}) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", path.c_str(), GetLastError());
    std::exit(2);
  }
  gProcessId = process.dwProcessId;
  return process;
}

// Waits for the program to end by itself and checks that it ended with exit code 0; ends it
// when it does not. Closes the process's handles.
inline void CheckEndsCleanly(PROCESS_INFORMATION& process) {
  const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
  Check(ended, "closing the main window ends the program");
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  Check(ended && code == 0, "the exit code is 0");
  if (!ended) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// The test's exit code after printing the number of failed checks.
inline int Result() {
  std::printf("%d failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}

}  // namespace probe
