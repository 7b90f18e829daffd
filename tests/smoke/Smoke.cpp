// Starts Orvex.exe and walks a short road as a person would, with real mouse and keyboard
// input (SendInput): Button4 says "假" and Escape closes its box, Button3 opens a window (owned
// by the main window, which alone has the taskbar button), Button4 says "真", that window's
// Button1 closes it, Button4 says "假", Alt+F4 closes the main window, and the program ends
// with exit code 0.
// Reads what the screen shows through the windows' texts. Exit code 0 when all held.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProgramWindows.h"
#include "RealInput.h"

namespace {

program::Program gProgram;

using program::Check;
using program::Child;
using program::ChildTexts;
using program::ClassOf;
using program::KeyInput;
using program::LeftButtonDown;
using program::PointerAt;
using program::SendAll;
using program::TextOf;
using program::WaitFor;

// Brings the control's window to the front, as the taskbar does for a person, and waits
// until it is the foreground window: under Wine a press that reaches a window not yet in front
// only activates it, and the click is lost.
void BringToFront(HWND control) {
  const HWND root = GetAncestor(control, GA_ROOT);
  SetForegroundWindow(root);
  WaitFor([root] { return GetForegroundWindow() == root; }, "the window to click to be in front");
}

// The window that holds the mouse capture in the thread that owns the control.
HWND CaptureOf(HWND control) { return program::InputStateOf(control).hwndCapture; }

// A left click in the middle of a control, as a hand makes it: the pointer moves there, and
// the button goes down once the pointer rests on the control and the control takes input,
// and comes up once the control holds the press.
//
// The press and the release carry the position themselves. Under Wine a window mapped or
// unmapped under the pointer makes the program report where the pointer was at that moment,
// and on a loaded machine that report can arrive after a later move; a press without its own
// position would then land where the pointer had been before.
void ClickOn(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  BringToFront(control);
  SendAll({PointerAt(at, 0)});
  WaitFor(
      [&] {
        POINT p{};
        return GetCursorPos(&p) && p.x == at.x && p.y == at.y && WindowFromPoint(at) == control &&
               IsWindowEnabled(GetAncestor(control, GA_ROOT));
      },
      "the pointer to rest on the control, enabled and uncovered");
  SendAll({PointerAt(at, MOUSEEVENTF_LEFTDOWN)});
  WaitFor([control] { return LeftButtonDown() && CaptureOf(control) == control; },
          "the control to hold the press");
  SendAll({PointerAt(at, MOUSEEVENTF_LEFTUP)});
  WaitFor([control] { return !LeftButtonDown() && CaptureOf(control) != control; },
          "the control to have the release");
}

void AltF4() {
  SendAll({KeyInput(VK_MENU, false), KeyInput(VK_F4, false), KeyInput(VK_F4, true),
           KeyInput(VK_MENU, true)});
}

HWND Form2Button1() {
  const std::vector<HWND> open = gProgram.VisibleWindows(L"Form2");
  return open.empty() ? nullptr : Child(open[0], L"Button1");
}

enum class Dismiss { Ok, Escape };

enum class Press { Click, KeypadEnter };

// Clicks Button4 (or, where it has the focus, presses the keypad's Enter) and reads the box it
// opens, then dismisses it with its OK button or with Escape on the keyboard.
std::wstring Button4Says(HWND form1, Dismiss how, Press press = Press::Click) {
  HWND box = nullptr;
  if (press == Press::Click) {
    ClickOn(Child(form1, L"Button4"));
  } else {
    // The keypad's Enter is the Return key's code marked as an extended key.
    INPUT down = KeyInput(VK_RETURN, false), up = KeyInput(VK_RETURN, true);
    down.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    up.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    SendAll({down, up});
  }
  if (!WaitFor([&] { return (box = gProgram.OpenBox()) != nullptr; }, "Button4's box to open"))
    return L"(no box)";
  HWND ok = nullptr;
  WaitFor([&] { return (ok = Child(box, L"OK")) != nullptr; }, "the box's OK button");
  const std::wstring texts = ChildTexts(box);
  if (how == Dismiss::Escape) {
    BringToFront(box);
    SendAll({KeyInput(VK_ESCAPE, false), KeyInput(VK_ESCAPE, true)});
  } else if (ok) {
    ClickOn(ok);
  }
  if (!WaitFor([] { return gProgram.OpenBox() == nullptr; },
               how == Dismiss::Escape ? "the box to close on Escape" : "the box to close on OK")) {
    POINT p{};
    GetCursorPos(&p);
    std::printf("  the pointer is at %ld,%ld over \"%ls\"; foreground \"%ls\"; OK state %lx\n", p.x,
                p.y, TextOf(WindowFromPoint(p)).c_str(), TextOf(GetForegroundWindow()).c_str(),
                static_cast<long>(SendMessageW(ok, BM_GETSTATE, 0, 0)));
  }
  if (texts.find(L"\u771F") != std::wstring::npos) return L"\u771F";
  if (texts.find(L"\u5047") != std::wstring::npos) return L"\u5047";
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvex-smoke PATH/Orvex.exe\n");
    return 2;
  }
  if (!gProgram.Start(argv[1], false, 0)) return 2;

  const HWND form1 = gProgram.AwaitMainWindow();
  if (form1) {
    WaitFor([form1] { return GetForegroundWindow() == form1; }, "Form1 to be in front");
    Check(Button4Says(form1, Dismiss::Escape) == L"\u5047",
          "Button4 before anything says \u5047; Escape closes the box");
    // The focus came back to Button4 with the box closed: the keypad's Enter clicks it.
    Check(WaitFor(
              [form1] {
                return GetForegroundWindow() == form1 &&
                       program::InputStateOf(form1).hwndFocus == Child(form1, L"Button4");
              },
              "Form1 in front again, the focus on Button4") &&
              Button4Says(form1, Dismiss::Escape, Press::KeypadEnter) == L"\u5047",
          "the keypad's Enter on the focused Button4 opens its box");
    ClickOn(Child(form1, L"Button3"));
    Check(WaitFor([] { return gProgram.VisibleWindows(L"Form2").size() == 1; },
                  "Button3's window Form2"),
          "Button3 opens a window Form2");
    Check(Button4Says(form1, Dismiss::Ok) == L"\u771F", "Button4 says \u771F");

    // The main window alone has a taskbar button: the shell gives one to a visible window
    // without an owner (unless it is a tool window) and to one that asks for it.
    if (!gProgram.VisibleWindows(L"Form2").empty()) {
      const HWND form2 = gProgram.VisibleWindows(L"Form2")[0];
      const auto exStyle = [](HWND w) { return GetWindowLongPtrW(w, GWL_EXSTYLE); };
      Check(GetWindow(form1, GW_OWNER) == nullptr && !(exStyle(form1) & WS_EX_TOOLWINDOW),
            "Form1 has no owner: it has the taskbar button");
      Check(GetWindow(form2, GW_OWNER) == form1 && !(exStyle(form2) & WS_EX_APPWINDOW),
            "Form2 is owned by Form1 and asks for no taskbar button");
    }

    if (HWND close = Form2Button1()) ClickOn(close);
    Check(WaitFor([] { return gProgram.VisibleWindows(L"Form2").empty(); }, "Form2 to close"),
          "its Button1 closes Form2");
    Check(IsWindowVisible(form1), "the main window stays");
    const std::wstring second = Button4Says(form1, Dismiss::Ok);
    Check(second == L"\u5047", "Button4 says \u5047");
    if (second != L"\u5047") std::printf("  it said: %s\n", program::Utf8(second).c_str());

    // The box gives the activation back to the main window: Alt+F4 goes to it.
    WaitFor([form1] { return GetForegroundWindow() == form1; }, "Form1 to be in front again");
    AltF4();
  }
  gProgram.Close(nullptr, "Alt+F4 on the main window");
  return program::Result();
}
