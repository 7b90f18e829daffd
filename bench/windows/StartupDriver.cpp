// Times the start of Windows programs up to their main window painted, interleaving the
// programs round by round so that whatever else the machine is doing falls on all of them
// alike; prints the medians and the ratio of each program to the last one named (the floor).
//   startup-driver [--runs N] [--warmup N] NAME=PROGRAM...
// Each program is started with CreateProcess as it is, knowing nothing of the measurement, and
// ended with TerminateProcess once measured; its exit is not in the time.
//
// The end point is WaitForInputIdle's return. Under Wine the process's idle event is set by
// the server when the program asks for a message (GetMessage, PeekMessage) and none is there
// for it, and a window with an update region counts as a message (WM_PAINT) until its
// handler has validated it. So the program has asked its queue for more and found neither
// input nor painting left: the windows it has shown are painted. That would not hold if the
// program looked at its queue before showing its window, so every run checks it: when
// WaitForInputIdle returns, the main window must exist and be visible, and neither it nor any
// of its controls may have an update region left (GetUpdateRect works on another process's
// windows). A run where that fails ends the driver with an error, and nothing is reported.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Rounds.h"
#include "Timing.h"

namespace {

using rounds::Program;

[[noreturn]] void Fail(const Program& p, const char* what) {
  std::fprintf(stderr, "startup-driver: %s: %s\n", p.Name.c_str(), what);
  std::fflush(stderr);
  std::exit(2);
}

// The system calls the enumeration callbacks below with its own calling convention (stdcall on
// 32 bits): each is declared CALLBACK, as the system declares it.

struct MainWindowSearch {
  DWORD ProcessId;
  HWND Found = nullptr;
};

BOOL CALLBACK FindMainWindow(HWND w, LPARAM search) {
  auto* s = reinterpret_cast<MainWindowSearch*>(search);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  if (pid == s->ProcessId && IsWindowVisible(w) && !GetWindow(w, GW_OWNER)) {
    s->Found = w;
    return FALSE;
  }
  return TRUE;
}

// The program's main window: a visible top-level window of its own, owned by none.
HWND MainWindowOf(DWORD processId) {
  MainWindowSearch search{processId};
  EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

BOOL CALLBACK NoteUnpaintedChild(HWND child, LPARAM pending) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE))
    *reinterpret_cast<bool*>(pending) = true;
  return TRUE;
}

// Null when the window and each of its visible controls have been painted; else what is not.
const char* Unpainted(HWND window) {
  if (!IsWindowVisible(window)) return "the main window is not visible";
  if (GetUpdateRect(window, nullptr, FALSE)) return "the main window has an update region left";
  bool controlPending = false;
  EnumChildWindows(window, NoteUnpaintedChild, reinterpret_cast<LPARAM>(&controlPending));
  return controlPending ? "a control of the main window has an update region left" : nullptr;
}

double RunOnce(const Program& p) {
  const std::wstring path(p.Path.begin(), p.Path.end());  // the paths given are ASCII
  std::wstring command = L"\"" + path + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  const double start = bench::Now();
  if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    Fail(p, "CreateProcess failed");
  const DWORD idle = WaitForInputIdle(process.hProcess, 60000);
  const double end = bench::Now();
  if (idle != 0) Fail(p, idle == WAIT_TIMEOUT ? "not idle within 60 s" : "WaitForInputIdle failed");
  if (WaitForSingleObject(process.hProcess, 0) != WAIT_TIMEOUT) Fail(p, "the program has exited");
  const HWND window = MainWindowOf(process.dwProcessId);
  if (!window) Fail(p, "no visible main window when WaitForInputIdle returned");
  if (const char* what = Unpainted(window)) Fail(p, what);
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return (end - start) * 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs;
  if (const int code = rounds::Run(argc, argv, RunOnce, programs)) return code;
  for (const Program& p : programs) {
    bench::Samples s;
    for (double ms : p.Millis) s.Add(ms / 1e3);
    bench::Report("startup." + p.Name, s);
  }
  return 0;
}
