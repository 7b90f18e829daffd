// Starts Orvex.exe with each show request a launcher can give (STARTUPINFO.wShowWindow with
// STARTF_USESHOWWINDOW, as a shortcut's "Run: Maximized" or `start /min` passes it) and checks
// the main window's state: maximised filling the work area, minimised without being made the
// foreground window, minimised, or normal and in front. Each case closes the program and
// expects exit code 0. Exit code 0 when all held.
#include <cstdio>
#include <string>

#include "ProgramWindows.h"

using program::Check;
using program::Program;
using program::WaitFor;

namespace {

enum class Expect { Normal, Maximized, MinimizedInactive, Minimized };

struct Case {
  const char* Name;
  bool UseShowWindow;
  WORD ShowWindow;
  Expect Expected;
};

const Case kCases[] = {
    {"no show request", false, 0, Expect::Normal},
    {"SW_SHOWNORMAL", true, SW_SHOWNORMAL, Expect::Normal},
    {"SW_SHOWMAXIMIZED", true, SW_SHOWMAXIMIZED, Expect::Maximized},
    {"SW_SHOWMINNOACTIVE", true, SW_SHOWMINNOACTIVE, Expect::MinimizedInactive},
    // What `start /min` passes. Windows applies the request to a program's first ShowWindow,
    // whatever the program asks there: the window comes up minimised (and active).
    {"SW_SHOWMINIMIZED", true, SW_SHOWMINIMIZED, Expect::Minimized},
};

std::string StateOf(HWND w) {
  if (!w) return "no window captioned Form1";
  const auto yesNo = [](bool b) { return std::string(b ? "yes" : "no"); };
  const std::wstring other = program::TextOf(GetForegroundWindow());
  return "visible " + yesNo(IsWindowVisible(w)) + ", minimised " + yesNo(IsIconic(w)) +
         ", maximised " + yesNo(IsZoomed(w)) + ", foreground " +
         (GetForegroundWindow() == w ? "yes"
                                     : "no (\"" + std::string(other.begin(), other.end()) + "\")") +
         ", window " + program::Describe(program::WindowRect(w));
}

bool StateHolds(HWND w, Expect expected) {
  if (!w || !IsWindowVisible(w)) return false;
  switch (expected) {
    case Expect::Normal: return !IsIconic(w) && !IsZoomed(w) && GetForegroundWindow() == w;
    case Expect::Maximized: return IsZoomed(w) && !IsIconic(w) && GetForegroundWindow() == w;
    case Expect::MinimizedInactive:
    case Expect::Minimized: return IsIconic(w);
  }
  return false;
}

const char* Describe(Expect expected) {
  switch (expected) {
    case Expect::Normal: return "visible, neither minimised nor maximised, and in front";
    case Expect::Maximized: return "maximised and in front";
    case Expect::MinimizedInactive:
    case Expect::Minimized: return "visible as a minimised window";
  }
  return "";
}

void Run(const std::string& exe, const Case& c) {
  std::printf("-- %s\n", c.Name);
  Program program;
  if (!program.Start(exe, c.UseShowWindow, c.ShowWindow)) return;
  HWND form1 = nullptr;
  const std::string name = c.Name;
  const bool shown = WaitFor(
      [&] {
        const auto found = program.Windows(L"Form1");
        form1 = found.empty() ? nullptr : found.front();
        return StateHolds(form1, c.Expected);
      },
      name + ": the main window Form1 " + Describe(c.Expected), [&] { return StateOf(form1); });
  // Whatever the program does once its window is shown (activation, focus, restacking) has
  // been done once its loop answers.
  if (shown && Program::Answers(form1)) {
    Check(StateHolds(form1, c.Expected), name + ": once the program is idle, Form1 is still " +
                                             Describe(c.Expected) + " (" + StateOf(form1) + ")");
    if (c.Expected == Expect::Maximized) {
      // Maximised, the window covers its monitor's work area, with no more than its frame
      // reaching past it.
      MONITORINFO monitor{};
      monitor.cbSize = sizeof(monitor);
      GetMonitorInfoW(MonitorFromWindow(form1, MONITOR_DEFAULTTONEAREST), &monitor);
      const RECT work = monitor.rcWork;
      const RECT window = program::WindowRect(form1);
      RECT frame{0, 0, 0, 0};
      AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(form1, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(GetWindowLongPtrW(form1, GWL_EXSTYLE)));
      // The caption is part of the window, not of the frame that may reach past the work area.
      const LONG border = frame.right;
      const bool covers = window.left <= work.left && window.top <= work.top &&
                          window.right >= work.right && window.bottom >= work.bottom;
      const bool within = window.left >= work.left - border && window.top >= work.top - border &&
                          window.right <= work.right + border &&
                          window.bottom <= work.bottom + border;
      Check(covers && within, name + ": Form1 " + program::Describe(window) +
                                  " fills the work area " + program::Describe(work) +
                                  " (frame border " + std::to_string(border) + ")");
    }
    if (c.Expected == Expect::MinimizedInactive) {
      const HWND foreground = GetForegroundWindow();
      DWORD owner = 0;
      GetWindowThreadProcessId(foreground, &owner);
      Check(foreground != form1 && owner != program.Process.dwProcessId && !GetActiveWindow(),
            name + ": no window of the program is the foreground window (" + StateOf(form1) + ")");
    }
    if (c.Expected == Expect::MinimizedInactive || c.Expected == Expect::Minimized) {
      // The shell gives a taskbar button to a visible window with no owner that is not a tool
      // window: minimised, the main window shows as that button.
      const auto exStyle = GetWindowLongPtrW(form1, GWL_EXSTYLE);
      Check(GetWindow(form1, GW_OWNER) == nullptr && !(exStyle & WS_EX_TOOLWINDOW),
            name + ": minimised Form1 is unowned and no tool window: it keeps its taskbar button");
    }
  }
  program.Close(form1, name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvex-show-requests PATH/Orvex.exe\n");
    return 2;
  }
  for (const Case& c : kCases) Run(argv[1], c);
  std::printf("%d failed\n", program::gFailures);
  return program::gFailures == 0 ? 0 : 1;
}
