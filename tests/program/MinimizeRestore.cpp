// Minimises and restores Orvex's main window, first alone and then with two secondary windows
// open (Button1 clicked twice), and checks that every window comes back where it was: the main
// window's and each Form2's rectangle as before, the Form2s hidden while the main window is
// minimised and shown again after. Two ways, each a few times:
// - as the window manager does it for a click on the frame's minimise button and on the
//   taskbar entry: iconified and then activated through the X window manager (xdotool), so
//   that Wine learns of both from the window manager while it animates;
// - as the window system's own commands (WM_SYSCOMMAND SC_MINIMIZE and SC_RESTORE).
// Meant for Wine with an X window manager and no virtual desktop. Exit code 0 when all held.
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramWindows.h"

using program::Check;
using program::Describe;
using program::Program;
using program::WaitFor;
using program::WindowRect;

namespace {

constexpr int kRounds = 3;  // each way, each setting: a fault that shows one time in a few shows

std::wstring gXdotool;  // the Unix program, as Wine names it (Z:...)

// The X window Wine made for a window (the property its X driver keeps on it), 0 where there
// is none.
unsigned long XWindowOf(HWND window) {
  return static_cast<unsigned long>(
      reinterpret_cast<ULONG_PTR>(GetPropW(window, L"__wine_x11_whole_window")));
}

// Starts a Unix program (its path as Wine names it, Z:...) with the arguments. Wine starts it
// but hands back no handle to wait on: the caller waits for the effect instead.
bool StartUnix(const std::wstring& path, const std::wstring& arguments) {
  std::wstring line = L"\"" + path + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return Check(false, "starting " + program::Utf8(path) + " (error " +
                            std::to_string(GetLastError()) + ")");
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// Runs xdotool with the command and the X window.
bool Xdotool(const std::wstring& command, unsigned long xWindow) {
  return StartUnix(gXdotool, command + L" " + std::to_wstring(xWindow));
}

std::string ReadFile(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// Waits until the window manager holds the X window in `state` ("Iconic" or "Normal"), as the
// WM_STATE property it keeps on the window says. Wine changes a window's state at once when
// the program asks, and tells the window manager after; a restore asked for before the window
// manager has taken in the minimise is undone when it does. The property is read by xprop in
// a shell loop of its own, which leaves a file once the state is there (a Unix program started
// from Wine hands back neither a handle nor its output); the loop gives up after 50 s, before
// the wait here does, so that its files are gone with the wait.
bool WaitForWmState(unsigned long xWindow, const char* state, const std::string& what) {
  static int count = 0;
  const std::string name = "/tmp/orvex-wm-state-" + std::to_string(GetCurrentProcessId()) + "-" +
                           std::to_string(++count);
  const std::wstring done = L"Z:" + std::wstring(name.begin(), name.end());
  const std::wstring last = done + L".last";
  const std::string script =
      "end=$(($(/bin/date +%s) + 50)); while [ $(/bin/date +%s) -lt $end ]; do "
      "s=$(/usr/bin/xprop -id " +
      std::to_string(xWindow) + " WM_STATE 2>&1); echo $s >" + name +
      ".last; case $s in *'window state: " + state + "'*) : >" + name +
      "; exit 0;; esac; /bin/sleep 0.05; done";
  std::wstring argument(script.begin(), script.end());
  for (size_t at = 0; (at = argument.find(L'"', at)) != std::wstring::npos; at += 2)
    argument.insert(at, 1, L'\\');
  if (!StartUnix(L"Z:/bin/sh", L"-c \"" + argument + L"\"")) return false;
  const bool held =
      WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
              what + ": the window manager holding Form1 " + state,
              [&] { return "xprop said: " + ReadFile(last); });
  DeleteFileW(done.c_str());
  DeleteFileW(last.c_str());
  return held;
}

struct Saved {
  HWND Window;
  RECT Rect;
  std::string Name;
};

std::string RectsNow(const std::vector<Saved>& windows) {
  std::string text;
  for (const Saved& s : windows)
    text += (text.empty() ? "" : ", ") + s.Name + " at " + Describe(WindowRect(s.Window)) +
            " (was " + Describe(s.Rect) + ")";
  return text;
}

std::string VisibilityNow(const std::vector<Saved>& windows) {
  std::string text;
  for (const Saved& s : windows)
    text += (text.empty() ? "" : ", ") + s.Name + (IsIconic(s.Window) ? " minimised" : "") +
            (IsWindowVisible(s.Window) ? " visible" : " hidden");
  return text;
}

// The main window restored, in front and active, as a person brings it there: through the window
// manager (its task-list entry). A SetForegroundWindow from this other program is a request to
// steal the focus, which the window manager may refuse when a newer Form2 took it later. Active
// means the program has also put the focus on one of Form1's controls: the system names the
// new foreground window before the program has taken in the activation.
bool BringForward(HWND form1, const std::string& when) {
  if (!gXdotool.empty()) Xdotool(L"windowactivate", XWindowOf(form1));
  return WaitFor(
      [&] {
        return GetForegroundWindow() == form1 && !IsIconic(form1) && program::FocusInside(form1);
      },
      "Form1 to be active with the focus on one of its controls, " + when,
      [&] {
        const HWND focus = program::InputStateOf(form1).hwndFocus;
        return "in front: \"" + program::Utf8(program::TextOf(GetForegroundWindow())) +
               "\", focus on \"" + program::Utf8(program::TextOf(focus)) + "\"" +
               (IsIconic(form1) ? ", Form1 minimised" : "");
      });
}

enum class Way { WindowManager, SystemCommand };

// Minimises and restores the main window, the other windows open as they are, and checks that
// each window is back at the rectangle saved before the first round. False when one is not.
bool MinimizeAndRestore(HWND form1, const std::vector<Saved>& windows, Way way,
                        const std::string& setting) {
  const unsigned long xWindow = XWindowOf(form1);
  if (way == Way::WindowManager) {
    if (!Check(xWindow != 0, setting + ": Form1 has an X window of its own (no virtual desktop)"))
      return false;
    Xdotool(L"windowminimize", xWindow);
  } else {
    PostMessageW(form1, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
  // By system commands Wine minimises the window first and the window manager follows; a
  // person restores a window the window manager shows minimised.
  if (way == Way::SystemCommand && xWindow && !WaitForWmState(xWindow, "Iconic", setting))
    return false;
  const bool minimized = WaitFor(
      [&] {
        if (!IsIconic(form1)) return false;
        for (const Saved& s : windows)
          if (s.Window != form1 && IsWindowVisible(s.Window)) return false;
        return true;
      },
      setting + ": Form1 minimised and every Form2 hidden", [&] { return VisibilityNow(windows); });
  Check(minimized, setting + ": minimising Form1 hides every Form2 with it");

  if (way == Way::WindowManager)
    Xdotool(L"windowactivate", xWindow);
  else
    PostMessageW(form1, WM_SYSCOMMAND, SC_RESTORE, 0);
  const bool restored = WaitFor(
      [&] {
        for (const Saved& s : windows)
          if (IsIconic(s.Window) || !IsWindowVisible(s.Window)) return false;
        return true;
      },
      setting + ": Form1 restored and every Form2 visible again",
      [&] { return VisibilityNow(windows); });
  Check(restored, setting + ": restoring Form1 brings every Form2 back");
  if (way == Way::SystemCommand && xWindow && !WaitForWmState(xWindow, "Normal", setting))
    return false;

  // The program has done what the restore set off (activation, keeping the owned windows in
  // front) once its loop answers; the window manager may still be placing the windows, so
  // the rectangles are awaited. A window moved after this shows in the next round.
  Program::Answers(form1);
  const bool inPlace = WaitFor(
      [&] {
        for (const Saved& s : windows)
          if (!program::SameRect(WindowRect(s.Window), s.Rect)) return false;
        return true;
      },
      setting + ": every window back at its rectangle", [&] { return RectsNow(windows); });
  Check(inPlace, setting + ": every window is where it was before (" + RectsNow(windows) + ")");
  return minimized && restored && inPlace;
}

void Rounds(const Program& program, HWND form1, const std::string& setting) {
  std::vector<Saved> windows{{form1, WindowRect(form1), "Form1"}};
  const std::vector<HWND> form2s = program.VisibleWindows(L"Form2");
  for (size_t i = 0; i < form2s.size(); ++i)
    windows.push_back({form2s[i], WindowRect(form2s[i]), "Form2 #" + std::to_string(i + 1)});
  for (const Way way : {Way::WindowManager, Way::SystemCommand}) {
    const std::string name =
        way == Way::WindowManager ? "by the window manager" : "by system commands";
    if (way == Way::WindowManager && gXdotool.empty()) {
      std::printf("SKIPPED: %s, %s: no xdotool given\n", setting.c_str(), name.c_str());
      continue;
    }
    // After a round that failed, the next ones would start from where that one left off.
    for (int round = 1; round <= kRounds; ++round)
      if (!MinimizeAndRestore(form1, windows, way,
                              setting + ", " + name + ", round " + std::to_string(round)))
        break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: orvex-minimize-restore PATH/Orvex.exe [PATH/xdotool]\n");
    return 2;
  }
  if (argc == 3) {
    const std::string xdotool = argv[2];
    gXdotool.assign(xdotool.begin(), xdotool.end());
    if (!gXdotool.empty() && gXdotool[0] == L'/') gXdotool = L"Z:" + gXdotool;
  }
  Program program;
  if (!program.Start(argv[1], false, 0)) return 1;
  HWND form1 = nullptr;
  if (WaitFor(
          [&] {
            const auto found = program.VisibleWindows(L"Form1");
            form1 = found.empty() ? nullptr : found.front();
            return form1 && GetForegroundWindow() == form1;
          },
          "the main window Form1 to appear in front")) {
    Rounds(program, form1, "Form1 alone");

    // BM_CLICK presses and releases the button in one go, and may fail where the window is not
    // the active one (the press itself would activate it). Button1 is clicked as a person
    // clicks it: on a Form1 that is restored, in front and active.
    BringForward(form1, "before Button1 is clicked");
    const HWND button1 = program::Child(form1, L"Button1");
    for (size_t open = 1; open <= 2; ++open) {
      if (open > 1) BringForward(form1, "before Button1 is clicked again");
      SendMessageW(button1, BM_CLICK, 0, 0);
      WaitFor([&] { return program.VisibleWindows(L"Form2").size() == open; },
              "Button1 to open Form2 #" + std::to_string(open),
              [&] { return std::to_string(program.VisibleWindows(L"Form2").size()) + " open"; });
    }
    BringForward(form1, "before the rounds with two Form2 open");
    Rounds(program, form1, "two Form2 open");
  }
  program.Close(form1, "the program");
  std::printf("%d failed\n", program::gFailures);
  return program::gFailures == 0 ? 0 : 1;
}
