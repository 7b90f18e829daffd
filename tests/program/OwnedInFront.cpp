// Brings Orvex's main window forward with real mouse and keyboard input (SendInput), in each
// way a person does, while secondary windows are open, and checks after each that every
// visible Form2 stands in front of Form1 in the system's stacking order (EnumWindows, topmost
// first): Button3 clicked after Button1, a click on Form1's title bar and on its client area
// (each with a Form2 active before), Button4's box dismissed with Enter and with its OK button,
// Form1 minimised by its minimise box and restored by a double click on it, and the focus
// moved inside the active Form1 by keys and a click. Meant for Wine's virtual desktop, where
// Wine alone stacks the windows. Exit code 0 when all held.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ProgramWindows.h"
#include "RealInput.h"

using program::Check;
using program::ClickAt;
using program::Program;
using program::TextOf;
using program::WaitFor;

namespace {

constexpr int kRounds = 3;  // each way: a fault that shows one time in a few shows

Program gProgram;
HWND gForm1 = nullptr;

std::vector<HWND> Form2s() { return gProgram.VisibleWindows(L"Form2"); }

// The program's visible windows from the top down, named by caption, "Form1" marked; and the
// number of Form2s below Form1.
std::string Stacking(int* behind = nullptr) {
  const std::vector<HWND> order = testing_support::TopLevelWindows();
  std::string text;
  bool form1Seen = false;
  int below = 0;
  for (HWND w : order) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != gProgram.Process.dwProcessId || !IsWindowVisible(w)) continue;
    const std::string name = program::Utf8(TextOf(w));
    if (w == gForm1) form1Seen = true;
    if (form1Seen && w != gForm1 && name == "Form2") ++below;
    text += (text.empty() ? "" : ", ") + name + (IsIconic(w) ? " (minimised)" : "");
  }
  if (behind) *behind = below;
  return "from the top: " + text;
}

bool AllInFront() {
  int behind = 0;
  Stacking(&behind);
  return behind == 0;
}

// A point of the window where it is uncovered (no other window, nor a control of its own,
// over it) and the window's hit test gives `area`; {-1, -1} where there is none.
POINT UncoveredPoint(HWND window, LRESULT area) {
  RECT r, client;
  GetWindowRect(window, &r);
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  for (LONG y = r.top + 3; y < r.bottom - 3; y += 3)
    for (LONG x = r.left + 3; x < r.right - 3; x += 6) {
      const POINT p{x, y};
      if (WindowFromPoint(p) != window) continue;
      // The client area by its rectangle; the frame's parts by the window's own hit test.
      if (area == HTCLIENT ? PtInRect(&client, p)
                           : SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == area)
        return p;
    }
  return {-1, -1};
}

bool Click(HWND window, LRESULT area, const std::string& what, int clicks = 1) {
  POINT p{};
  if (!WaitFor([&] { return (p = UncoveredPoint(window, area)).x >= 0; },
               what + " to be uncovered somewhere",
               [window] {
                 RECT r;
                 GetWindowRect(window, &r);
                 const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
                 return Stacking() + "; at the window's middle " + program::Describe(r) + ": \"" +
                        program::Utf8(TextOf(WindowFromPoint(middle))) + "\"";
               }))
    return false;
  return ClickAt(p, window, what, clicks);
}

bool ClickControl(HWND control, const std::string& what) {
  RECT r;
  GetWindowRect(control, &r);
  return ClickAt({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, control, what);
}

bool WaitForeground(HWND window, const std::string& what) {
  return WaitFor([window] { return GetForegroundWindow() == window; }, what + " to be in front",
                 [] {
                   return "the foreground window is \"" +
                          program::Utf8(TextOf(GetForegroundWindow())) + "\"";
                 });
}

// A Form2 made active by a click on its client area, so that Form1 coming forward is a
// change. Whichever Form2 shows its client area is clicked, read afresh at each look: while
// Form1 comes forward the program restacks its Form2s, and the one on top a moment ago may lie
// under the other a moment later.
bool ActivateAForm2() {
  HWND form2 = nullptr;
  POINT p{};
  const auto found = [&] {
    for (HWND w : Form2s())
      if ((p = UncoveredPoint(w, HTCLIENT)).x >= 0) return (form2 = w) != nullptr;
    return false;
  };
  return WaitFor(found, "a Form2's client area to be uncovered somewhere",
                 [] { return Stacking(); }) &&
         ClickAt(p, form2, "a Form2's client area") && WaitForeground(form2, "the clicked Form2");
}

void ExpectAllInFront(const std::string& how) {
  const bool held =
      WaitFor(AllInFront, "every Form2 in front of Form1 after " + how, [] { return Stacking(); });
  Check(held, "every Form2 stands in front of Form1 after " + how);
}

// Whether the program's thread has left the move loop a press on a title bar starts.
bool OutOfMoveLoop() {
  const GUITHREADINFO info = program::InputStateOf(gForm1);
  return info.cbSize && !(info.flags & GUI_INMOVESIZE);
}

bool OpenWith(const wchar_t* button) {
  const size_t before = Form2s().size();
  const std::string name = program::Utf8(button);
  return ClickControl(program::Child(gForm1, button), "Form1's " + name) &&
         WaitFor([before] { return Form2s().size() == before + 1; }, name + " to open a Form2");
}

// Button4's box opened and dismissed: with Enter, or with a click on its OK button.
bool BoxDismissed(bool withEnter) {
  HWND box = nullptr;
  if (!ClickControl(program::Child(gForm1, L"Button4"), "Form1's Button4") ||
      !WaitFor([&] { return (box = gProgram.OpenBox()) != nullptr; }, "Button4's box to open") ||
      !WaitForeground(box, "the box"))
    return false;
  if (withEnter) {
    program::PressKey(VK_RETURN);
  } else {
    HWND ok = nullptr;
    if (!WaitFor([&] { return (ok = program::Child(box, L"OK")) != nullptr; }, "the box's OK") ||
        !ClickControl(ok, "the box's OK"))
      return false;
  }
  return WaitFor([] { return gProgram.OpenBox() == nullptr; }, "the box to close") &&
         WaitForeground(gForm1, "Form1 after the box");
}

HWND FocusedWindow() { return program::InputStateOf(gForm1).hwndFocus; }

// With Form1 brought forward by a click on its client area, the focus moved inside it as a
// person moves it: Tab, Shift+Tab, an arrow key, a click on Button2. After each move (the
// focus elsewhere, the program answering), every Form2 must stand in front of Form1 again.
bool FocusMovedInside() {
  // Each move is seen by the focus leaving where it was, so where it was is read once the
  // program has taken in Form1's activation and put the focus on one of Form1's controls:
  // the system names Form1 the foreground window a moment before. Read earlier, the focus
  // the activation puts in place passes for the first key's move, and each later key is
  // judged by the one before it.
  if (!ActivateAForm2() || !Click(gForm1, HTCLIENT, "Form1's client area") ||
      !WaitForeground(gForm1, "Form1") ||
      !WaitFor([] { return program::FocusInside(gForm1); },
               "the focus on one of Form1's controls after its activation",
               [] { return "the focus is on \"" + program::Utf8(TextOf(FocusedWindow())) + "\""; }))
    return false;
  const std::vector<std::pair<std::string, std::function<bool()>>> moves = {
      {"Tab", [] { return program::PressKey(VK_TAB), true; }},
      {"Shift+Tab",
       [] {
         program::SendAll({program::KeyInput(VK_SHIFT, false), program::KeyInput(VK_TAB, false),
                           program::KeyInput(VK_TAB, true), program::KeyInput(VK_SHIFT, true)});
         return true;
       }},
      {"the down arrow", [] { return program::PressKey(VK_DOWN), true; }},
      {"a click on Button2",
       [] { return ClickControl(program::Child(gForm1, L"Button2"), "Form1's Button2"); }},
  };
  bool moved = true;
  for (const auto& [how, move] : moves) {
    const HWND before = FocusedWindow();
    if (!move() ||
        !WaitFor(
            [before] { return FocusedWindow() != before; }, "the focus to move on " + how,
            [] { return "the focus is on \"" + program::Utf8(TextOf(FocusedWindow())) + "\""; }) ||
        !gProgram.Answers(gForm1)) {
      moved = false;
      continue;
    }
    ExpectAllInFront("the focus moved inside Form1 by " + how);
  }
  return moved;
}

bool MinimisedAndRestored() {
  if (!Click(gForm1, HTREDUCE, "Form1's minimise box") ||
      !WaitFor(
          [] {
            if (!IsIconic(gForm1)) return false;
            for (HWND w : Form2s())
              if (!IsIconic(w)) return false;
            return true;
          },
          "Form1 minimised with every Form2 hidden", [] { return Stacking(); }))
    return false;
  // Wine's desktop shows a minimised window as its title; a double click restores it.
  return Click(gForm1, HTCAPTION, "the minimised Form1", 2) &&
         WaitFor([] { return !IsIconic(gForm1) && !Form2s().empty(); },
                 "Form1 restored with its Form2s", [] { return Stacking(); }) &&
         WaitForeground(gForm1, "the restored Form1");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvex-owned-in-front PATH/Orvex.exe\n");
    return 2;
  }
  if (!gProgram.Start(argv[1], false, 0)) return 1;
  gForm1 = gProgram.AwaitMainWindow();
  if (gForm1 && WaitForeground(gForm1, "the main window Form1")) {
    if (Check(OpenWith(L"Button1"), "Button1 opens a Form2"))
      ExpectAllInFront("Button1 opened a Form2");
    // The Form2 Button1 opened is active: the click on Button3 brings Form1 forward.
    if (Check(OpenWith(L"Button3"), "Button3, clicked with a Form2 active, opens a Form2"))
      ExpectAllInFront("a click on Button3 with a Form2 active");

    const std::vector<std::pair<std::string, std::function<bool()>>> ways = {
        {"a click on Form1's title bar",
         [] {
           return ActivateAForm2() && Click(gForm1, HTCAPTION, "Form1's title bar") &&
                  WaitFor(OutOfMoveLoop, "the title bar's move loop to end") &&
                  WaitForeground(gForm1, "Form1");
         }},
        {"a click on Form1's client area",
         [] {
           return ActivateAForm2() && Click(gForm1, HTCLIENT, "Form1's client area") &&
                  WaitForeground(gForm1, "Form1");
         }},
        {"Button4's box dismissed with Enter", [] { return BoxDismissed(true); }},
        {"Button4's box dismissed with OK", [] { return BoxDismissed(false); }},
        {"Form1 minimised and restored", MinimisedAndRestored},
        {"focus moves inside the active Form1", FocusMovedInside},
    };
    for (const auto& [how, bringForward] : ways)
      for (int round = 1; round <= kRounds; ++round) {
        const std::string name = how + ", round " + std::to_string(round);
        if (!Check(bringForward(), name + ": Form1 came forward")) break;
        ExpectAllInFront(name);
      }
  }
  gProgram.Close(gForm1, "the program");
  return program::Result();
}
