// What the test programs that start Orvex.exe share: starting it with a show request, finding
// its windows and controls, waiting with a deadline for a condition and saying what was last
// seen, and ending it by closing its main window.
#pragma once

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "WindowTree.h"

namespace program {

inline int gFailures = 0;

inline bool Check(bool condition, const std::string& what) {
  std::printf("%s: %s\n", condition ? "ok" : "FAILED", what.c_str());
  std::fflush(stdout);
  if (!condition) ++gFailures;
  return condition;
}

// Polls until the condition holds, for up to a minute (a loaded machine is slow, not wrong);
// when it does not, says what was awaited and what `seen` last described, and counts a
// failure.
inline bool WaitFor(
    const std::function<bool()>& condition, const std::string& what,
    const std::function<std::string()>& seen = [] { return std::string(); }) {
  const ULONGLONG deadline = GetTickCount64() + 60000;
  while (!condition()) {
    if (GetTickCount64() > deadline) {
      const std::string last = seen();
      std::printf("FAILED: timed out after 60 s waiting for %s%s%s\n", what.c_str(),
                  last.empty() ? "" : "; last seen: ", last.c_str());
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

using testing_support::Children;

// The visible child window with the given text, or null.
inline HWND Child(HWND parent, const std::wstring& text) {
  for (HWND w : Children(parent))
    if (TextOf(w) == text && IsWindowVisible(w)) return w;
  return nullptr;
}

// The texts of every child window, each followed by "|".
inline std::wstring ChildTexts(HWND parent) {
  std::wstring texts;
  for (HWND w : Children(parent)) texts += TextOf(w) + L"|";
  return texts;
}

// The test's exit code after printing the number of failed checks.
inline int Result() {
  std::printf("%d failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}

inline std::string Describe(const RECT& r) {
  char text[96];
  std::snprintf(text, sizeof(text), "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
  return text;
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline RECT WindowRect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// A path as Windows programs under Wine name it: a Unix path is taken as Wine shows it, on
// drive Z:.
inline std::wstring WinePath(const std::string& path) {
  std::wstring wide(path.begin(), path.end());
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
  return wide;
}

// What the window system says of a thread's input state (focus, capture, a move loop): the
// thread that owns the window. All zero, cbSize included, where it cannot tell.
inline GUITHREADINFO InputStateOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) info = {};
  return info;
}

// Whether the program has put the keyboard focus on one of the window's controls, as it does
// once it has taken in the window's activation.
inline bool FocusInside(HWND window) {
  const HWND focus = InputStateOf(window).hwndFocus;
  return focus && IsChild(window, focus);
}

// A running Orvex.exe.
struct Program {
  PROCESS_INFORMATION Process{};

  // Starts the executable (a Unix path is taken as Wine shows it, on drive Z:), with the
  // show request of STARTUPINFO when `useShowWindow` is set, in the given working folder (the
  // caller's when empty).
  bool Start(const std::string& path, bool useShowWindow, WORD showWindow,
             const std::wstring& workingFolder = {}) {
    const std::wstring exe = WinePath(path);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (useShowWindow) {
      startup.dwFlags = STARTF_USESHOWWINDOW;
      startup.wShowWindow = showWindow;
    }
    if (!CreateProcessW(exe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                        &Process)) {
      Check(false, "starting " + path + " (error " + std::to_string(GetLastError()) + ")");
      return false;
    }
    return true;
  }

  // The program's top-level windows with the given caption, visible or not, topmost first.
  std::vector<HWND> Windows(const std::wstring& caption) const {
    struct Search {
      DWORD ProcessId;
      std::wstring Caption;
      std::vector<HWND> Found;
      // Called by the system for each top-level window (stdcall on 32 bits).
      static BOOL CALLBACK Collect(HWND w, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == s->ProcessId && TextOf(w) == s->Caption) s->Found.push_back(w);
        return TRUE;
      }
    } search{Process.dwProcessId, caption, {}};
    EnumWindows(Search::Collect, reinterpret_cast<LPARAM>(&search));
    return search.Found;
  }

  std::vector<HWND> VisibleWindows(const std::wstring& caption) const {
    std::vector<HWND> visible;
    for (HWND w : Windows(caption))
      if (IsWindowVisible(w)) visible.push_back(w);
    return visible;
  }

  // The program's main window once it is shown; null, with a failure counted, when it is not
  // shown within the deadline.
  HWND AwaitMainWindow() const {
    HWND form1 = nullptr;
    WaitFor(
        [&] {
          const std::vector<HWND> found = VisibleWindows(L"Form1");
          form1 = found.empty() ? nullptr : found.front();
          return form1 != nullptr;
        },
        "the main window Form1 to appear");
    return form1;
  }

  // The box the program has open: a dialog of its process, captioned with its title.
  HWND OpenBox() const {
    for (HWND w : VisibleWindows(L"Orvex"))
      if (ClassOf(w) == L"#32770") return w;
    return nullptr;
  }

  // Whether the program has handled everything sent before: its loop answers a message.
  static bool Answers(HWND window) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 60000, &result) != 0;
  }

  // Closes the main window as its close box would (or, given none, lets whatever closed it
  // take effect) and checks that the program ends with exit code 0.
  void Close(HWND form1, const std::string& name) {
    if (form1) PostMessageW(form1, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(Process.hProcess, 60000) == WAIT_OBJECT_0;
    DWORD code = 1;
    GetExitCodeProcess(Process.hProcess, &code);
    Check(ended && code == 0,
          name + ": closing the main window ends the program with exit code 0" +
              (ended ? " (it was " + std::to_string(code) + ")" : " (it ran on)"));
    if (!ended) TerminateProcess(Process.hProcess, 1);
    CloseHandle(Process.hThread);
    CloseHandle(Process.hProcess);
    Process = {};
  }
};

}  // namespace program
