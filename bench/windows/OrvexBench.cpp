// Orvex's costs on the Windows API backend, each against the floor of the Windows API alone
// doing the same work (Bare.h), run under wine64 by scripts/bench-windows.sh. As
// bench/OrvexBench.cpp does on Qt, it calls the program's own handlers (Form1's Button1Click
// and Button2Click, a secondary window's own Button1Click) and then lets the messages run
// (Application->ProcessMessages()), so that painting and the deferred releases are in the time:
//   - Button2 over a list of 1,000, 10,000 and 100,000 entries, into a memo that holds every
//     earlier report; the floor is one append of the same text to a bare EDIT control that
//     holds the same text;
//   - Button1 100 and 1,000 times, then every window closed by its own button; the floor is
//     as many bare windows with one button, shown, activated and destroyed;
//   - the end of the program with 100 and 1,000 windows open, in this process (beside a bare
//     main window destroyed with as many bare windows it owns) and through the real Run in a
//     child;
//   - the memory each open secondary window takes, Orvex's and a bare one, each in a child.
// Each figure is the median of its repetitions; Orvex and its floor take turns, repetition by
// repetition, so that whatever else the machine is doing falls on both alike.
//   orvex-bench [--repetitions N] [--large-repetitions N] [--button2-sizes 1000,10000,100000]
//               [--only button2,button1,end,end-run,memory]
// Parts that need a fresh process run this executable again as a child:
//   orvex-bench --child end-of-program N, orvex-bench --child memory orvex|bare N.
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Bare.h"
#include "Forms.h"
#include "Session.h"
#include "Timing.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WidgetSet.h"

namespace {

using bench::Now;
using bench::Samples;
using bench::Say;

// Repetitions of each measurement; those that open a thousand windows a round (a minute and
// more under Wine) take fewer.
int gRepetitions = 5;
int gLargeRepetitions = 3;
int RepetitionsFor(int windows) { return windows >= 1'000 ? gLargeRepetitions : gRepetitions; }
// A report over fewer than 10,000 entries takes some tens of milliseconds, where one busy
// moment of a shared machine shows in the median of a few: those are repeated three times as
// often.
int ReportRepetitions(int entries) { return entries < 10'000 ? 3 * gRepetitions : gRepetitions; }

using namespace session;

HWND HwndOf(TWinControl* control) { return reinterpret_cast<HWND>(control->Handle()); }

// The floor's message loop run until nothing is pending, as the backend's ProcessMessages
// runs it: what is queued now and what that in turn posts.
void PumpMessages() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

// Before each timed part the window it works in is brought to the front and activated (its
// memo or button takes the focus), so Orvex and its floor start from the same state.
void Activate(HWND window) {
  SetForegroundWindow(window);
  Application->ProcessMessages();
}

// Runs a and b n times each, a first in even rounds and b first in odd ones.
template <class A, class B>
void Alternate(int n, A a, B b) {
  for (int round = 0; round < n; ++round) {
    if (round % 2 == 0) {
      a();
      b();
    } else {
      b();
      a();
    }
  }
}

std::string Field(const char* key, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%s=%.9g", key, value);
  return text;
}

// ---------------------------------------------------------------------------------------------
// The floor's main window: Form1's client size with a bare EDIT control in Memo1's place. It
// owns the floor's secondary windows as Form1 owns Orvex's. Wine's desktop puts every new
// window at its top left corner, Form1 and its windows alike; the floor's main window sits
// apart, at the bottom right, and its own windows open on it as Orvex's open on Form1, so each
// program's windows cover only its own main window.

constexpr int kFloorLeft = 760, kFloorTop = 520;

struct BareMain {
  HWND Window = nullptr;
  HWND Memo = nullptr;
};

BareMain MakeBareMain() {
  bare::RegisterFormClass();
  BareMain m;
  m.Window = bare::CreateForm(L"Form1", 447, 201, nullptr, kFloorLeft, kFloorTop);
  m.Memo = bare::CreateMemo(m.Window, L"Memo1", 0, 0, 281, 201);
  ShowWindow(m.Window, SW_SHOWNOACTIVATE);
  PumpMessages();
  return m;
}

// ---------------------------------------------------------------------------------------------
// Button2

// Orvex's memo gets one line per entry, each after a line break: the memo's text ("Memo1",
// then each report's lines) never ends in one. Every entry holds a reference (entries are
// never cleared), so every line is "真". The floor receives exactly this text.
std::wstring ReportText(int entries) {
  std::wstring text;
  text.reserve(static_cast<size_t>(entries) * 3);
  for (int i = 0; i < entries; ++i) text += L"\r\n\u771F";
  return text;
}

void AppendOnce(HWND memo, const std::wstring& text) {
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(memo));
  SendMessageW(memo, EM_SETSEL, end, static_cast<LPARAM>(end));
  SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

// The windows the list's growth left open go to the bottom left, clear of both main windows,
// so that Orvex's memo is in full view while it is measured, as the floor's is.
void MoveSecondaryWindowsAside() {
  for (TForm2* w : SecondaryWindows())
    SetWindowPos(HwndOf(w), nullptr, 0, kFloorTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Application->ProcessMessages();
}

void MeasureButton2(const BareMain& floor, int n) {
  Say("== Button2 over %d entries (growing the list)", n);
  const double grow0 = Now();
  GrowListTo(n);
  MoveSecondaryWindowsAside();
  Say("   list of %d entries grown in %.1f s", gListed, Now() - grow0);
  const std::wstring text = ReportText(gListed);
  const long memoBefore = gMemoLines;
  Samples orvex, bare;
  Alternate(
      ReportRepetitions(n),
      [&] {
        Activate(HwndOf(Form1));
        const double t0 = Now();
        Form1->Button2Click(nullptr);
        Application->ProcessMessages();
        orvex.Add(Now() - t0);
        gMemoLines += gListed;
      },
      [&] {
        Activate(floor.Window);
        const double t0 = Now();
        AppendOnce(floor.Memo, text);
        PumpMessages();
        bare.Add(Now() - t0);
      });
  const std::string extra =
      Field("entries", gListed) + " " + Field("memo_lines_before", static_cast<double>(memoBefore));
  bench::Report("button2.orvex/" + std::to_string(n), orvex, extra);
  bench::Report("button2.floor/" + std::to_string(n), bare, extra);
  Say("   Orvex %.2f us/entry, floor %.2f us/entry", orvex.Median() / gListed * 1e6,
      bare.Median() / gListed * 1e6);
}

// Both memos must hold the same text, or the floor did not do the same work.
void CheckSameText(const BareMain& floor) {
  const String orvex = Form1->Memo1->Text();
  std::wstring bare(static_cast<size_t>(GetWindowTextLengthW(floor.Memo)) + 1, L'\0');
  bare.resize(
      static_cast<size_t>(GetWindowTextW(floor.Memo, bare.data(), static_cast<int>(bare.size()))));
  const bool same = orvex.size() == bare.size() &&
                    std::memcmp(orvex.data(), bare.data(), orvex.size() * sizeof(wchar_t)) == 0;
  std::printf("result button2.same_text value=%d orvex_chars=%zu floor_chars=%zu\n", same ? 1 : 0,
              orvex.size(), bare.size());
  std::fflush(stdout);
  if (!same) Say("FAILED: Orvex's memo and the floor's EDIT control hold different texts");
}

// ---------------------------------------------------------------------------------------------
// Button1

// The floor for one secondary window: Form2's client size and its button, owned by the main
// window as Orvex's are.
HWND OpenBareSecondary(HWND owner) {
  const HWND window = bare::CreateForm(L"Form2", 349, 177, owner, kFloorLeft, kFloorTop);
  bare::CreateButton(window, L"Button1", 168, 56, 75, 25);
  bare::Show(window);
  return window;
}

void MeasureButton1(const BareMain& floor, int n) {
  Say("== Button1 x%d, then each window closed by its own button", n);
  CloseAllSecondary();
  Application->ProcessMessages();
  Samples orvex, orvexOpen, orvexClose, bare, bareOpen, bareClose;
  std::vector<HWND> windows;
  Alternate(
      RepetitionsFor(n),
      [&] {
        Activate(HwndOf(Form1));
        const double t0 = Now();
        for (int i = 0; i < n; ++i) ClickButton1();
        Application->ProcessMessages();
        const double t1 = Now();
        CloseAllSecondary();
        Application->ProcessMessages();
        const double t2 = Now();
        orvex.Add(t2 - t0);
        orvexOpen.Add(t1 - t0);
        orvexClose.Add(t2 - t1);
      },
      [&] {
        Activate(floor.Window);
        const double t0 = Now();
        for (int i = 0; i < n; ++i) windows.push_back(OpenBareSecondary(floor.Window));
        PumpMessages();
        const double t1 = Now();
        for (HWND w : windows) DestroyWindow(w);
        windows.clear();
        PumpMessages();
        const double t2 = Now();
        bare.Add(t2 - t0);
        bareOpen.Add(t1 - t0);
        bareClose.Add(t2 - t1);
      });
  const std::string name = std::to_string(n);
  bench::Report("button1.orvex/" + name, orvex,
                Field("open", orvexOpen.Median()) + " " + Field("close", orvexClose.Median()));
  bench::Report("button1.floor/" + name, bare,
                Field("open", bareOpen.Median()) + " " + Field("close", bareClose.Median()));
  Say("   Orvex %.3f ms/window, floor %.3f ms/window", orvex.Median() / n * 1e3,
      bare.Median() / n * 1e3);
}

// ---------------------------------------------------------------------------------------------
// The end of the program

// The end step of Run with n windows open: the application destroys its components, the main
// window and with it every window it owns. A new main window is made for the next round. The
// floor (no goal; it shows what Wine itself needs) is a bare main window with n bare windows it
// owns, destroyed by destroying the main window.
void MeasureEndOfProgram(int n) {
  Say("== end of the program with %d windows open (in this process)", n);
  CloseAllSecondary();
  Application->ProcessMessages();
  Samples orvex, bare;
  Alternate(
      RepetitionsFor(n),
      [&] {
        for (int i = 0; i < n; ++i) ClickButton1();
        Application->ProcessMessages();
        const double t0 = Now();
        Application->DestroyComponents();
        Application->ProcessMessages();
        orvex.Add(Now() - t0);
        Application->CreateForm(Form1);
        Application->ShowMainForm();
        Application->ProcessMessages();
        gMemoLines = 1;
      },
      [&] {
        const HWND main = bare::CreateForm(L"Form1", 447, 201, nullptr, kFloorLeft, kFloorTop);
        bare::CreateMemo(main, L"Memo1", 0, 0, 281, 201);
        bare::Show(main);
        for (int i = 0; i < n; ++i) OpenBareSecondary(main);
        PumpMessages();
        const double t0 = Now();
        DestroyWindow(main);
        PumpMessages();
        bare.Add(Now() - t0);
      });
  bench::Report("end.in_process/" + std::to_string(n), orvex);
  bench::Report("end.floor/" + std::to_string(n), bare);
  Say("   Orvex %.0f ms, floor %.0f ms", orvex.Median() * 1e3, bare.Median() * 1e3);
}

// Runs this executable with the given arguments and returns what it printed, or nothing if
// it failed.
std::string RunChild(const std::string& args) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring command = L"\"" + std::wstring(self) + L"\" ";
  for (char c : args) command += static_cast<wchar_t>(c);
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return {};
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(writeEnd);
  std::string text;
  if (started) {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
      text.append(buffer, got);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (code != 0) text.clear();
  }
  CloseHandle(readEnd);
  return text;
}

// The real Run in a child with n windows open: from the main window's close request until the
// process has exited (the loop ends, every window goes, the units' finalisations run). The
// time the child's Run returned is reported too.
void MeasureEndOfProgramRun(int n) {
  Say("== end of the program with %d windows open (real Run, in a child, to its exit)", n);
  Samples exited, returned;
  for (int round = 0; round < gLargeRepetitions; ++round) {
    const std::string printed = RunChild("--child end-of-program " + std::to_string(n));
    const double exitSeen = Now();
    double closeRequested = 0, runReturned = 0;
    if (std::sscanf(printed.c_str(), "%lf %lf", &closeRequested, &runReturned) != 2) {
      Say("FAILED: the child did not report");
      return;
    }
    exited.Add(exitSeen - closeRequested);
    returned.Add(runReturned - closeRequested);
  }
  bench::Report("end.run/" + std::to_string(n), exited, Field("run_returned", returned.Median()));
}

// ---------------------------------------------------------------------------------------------
// Memory per open secondary window

struct Memory {
  double WorkingSet = 0, Private = 0;
};

Memory MemoryNow() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof(counters);
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                       sizeof(counters));
  return {static_cast<double>(counters.WorkingSetSize), static_cast<double>(counters.PrivateUsage)};
}

// A fresh process opens one window (to warm what every window shares), then n more: the
// growth of its working set and of its private bytes, per window.
int ChildMemory(const char* kind, int n) {
  Memory before, after;
  if (std::strcmp(kind, "orvex") == 0) {
    StartProgram();
    Form1->Button1Click(nullptr);
    Application->ProcessMessages();
    before = MemoryNow();
    for (int i = 0; i < n; ++i) Form1->Button1Click(nullptr);
    Application->ProcessMessages();
    after = MemoryNow();
  } else {
    const BareMain floor = MakeBareMain();
    SetForegroundWindow(floor.Window);
    OpenBareSecondary(floor.Window);
    PumpMessages();
    before = MemoryNow();
    for (int i = 0; i < n; ++i) OpenBareSecondary(floor.Window);
    PumpMessages();
    after = MemoryNow();
  }
  std::printf("%.1f %.1f\n", (after.WorkingSet - before.WorkingSet) / n,
              (after.Private - before.Private) / n);
  std::fflush(stdout);
  std::_Exit(0);  // the windows' teardown is not what is measured here
}

void MeasureMemory(int n) {
  Say("== memory per open secondary window (%d windows, each kind in fresh processes)", n);
  Samples orvexWs, orvexPrivate, bareWs, barePrivate;
  bool failed = false;
  auto measure = [&](const char* kind, Samples& ws, Samples& priv) {
    const std::string printed =
        RunChild(std::string("--child memory ") + kind + " " + std::to_string(n));
    double w = 0, p = 0;
    if (std::sscanf(printed.c_str(), "%lf %lf", &w, &p) != 2) {
      failed = true;
      return;
    }
    ws.Add(w);
    priv.Add(p);
  };
  Alternate(
      gLargeRepetitions, [&] { measure("orvex", orvexWs, orvexPrivate); },
      [&] { measure("bare", bareWs, barePrivate); });
  if (failed) {
    Say("FAILED: a memory child did not report");
    return;
  }
  bench::Report("memory.orvex", orvexWs, Field("private", orvexPrivate.Median()));
  bench::Report("memory.floor", bareWs, Field("private", barePrivate.Median()));
}

bool Wanted(const std::string& only, const char* part) {
  if (only.empty()) return true;
  const std::string list = "," + only + ",";
  return list.find("," + std::string(part) + ",") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
    if (std::strcmp(argv[2], "end-of-program") == 0)
      return session::RunAndCloseWithWindowsOpen(std::atoi(argv[3]), Now);
    if (std::strcmp(argv[2], "memory") == 0 && argc >= 5)
      return ChildMemory(argv[3], std::atoi(argv[4]));
    return 2;
  }
  std::string only;
  std::vector<int> sizes = {1'000, 10'000, 100'000};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--repetitions") && i + 1 < argc) {
      gRepetitions = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--large-repetitions") && i + 1 < argc) {
      gLargeRepetitions = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--button2-sizes") && i + 1 < argc) {
      sizes.clear();
      const std::string list = argv[++i];
      for (size_t at = 0; at <= list.size();) {
        const size_t comma = std::min(list.find(',', at), list.size());
        sizes.push_back(std::atoi(list.substr(at, comma - at).c_str()));
        at = comma + 1;
      }
    } else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) {
      only = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--repetitions N] [--large-repetitions N] [--button2-sizes N,N...] "
                   "[--only "
                   "button2,button1,end,end-run,memory]\n",
                   argv[0]);
      return 2;
    }
  }
  if (gRepetitions < 1 || gLargeRepetitions < 1 || sizes.empty() ||
      *std::min_element(sizes.begin(), sizes.end()) < 1)
    return 2;
  std::sort(sizes.begin(), sizes.end());

  StartProgram();
  const BareMain floor = MakeBareMain();
  if (Wanted(only, "button2")) {
    for (int n : sizes) MeasureButton2(floor, n);
    CheckSameText(floor);
  }
  if (Wanted(only, "button1"))
    for (int n : {100, 1'000}) MeasureButton1(floor, n);
  if (Wanted(only, "end"))
    for (int n : {100, 1'000}) MeasureEndOfProgram(n);
  if (Wanted(only, "end-run")) MeasureEndOfProgramRun(1'000);
  if (Wanted(only, "memory")) MeasureMemory(500);
  // The end of the program as in Run, without timing it.
  DestroyWindow(floor.Window);
  Application->DestroyComponents();
  return 0;
}
