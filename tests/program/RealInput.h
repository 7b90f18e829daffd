// Mouse and keyboard input as a person gives it, through the system's input queue
// (SendInput): the pointer moved to a point of the screen and a button pressed and released
// there, keys pressed and released. Each step waits for the system to have taken it, so that
// the next one starts from a known state.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ProgramWindows.h"

namespace program {

inline void SendAll(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

inline bool LeftButtonDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

// A pointer event at a point of the screen. Each press and release carries the position
// itself: under Wine a window mapped or unmapped under the pointer makes the program report
// where the pointer was at that moment, and on a loaded machine that report can arrive after
// a later move.
inline INPUT PointerAt(POINT at, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | flags;
  return input;
}

// A left click at a point, as a hand makes it: the pointer moves there, and the button goes
// down once the pointer rests on the point with `target` the window under it (uncovered), and
// comes up once the system holds it down. `clicks` 2 makes a double click. False when the
// pointer never came to rest on the target.
inline bool ClickAt(POINT at, HWND target, const std::string& what, int clicks = 1) {
  SendAll({PointerAt(at, 0)});
  if (!WaitFor(
          [&] {
            POINT p{};
            return GetCursorPos(&p) && p.x == at.x && p.y == at.y && WindowFromPoint(at) == target;
          },
          "the pointer to rest on " + what + ", uncovered"))
    return false;
  for (int i = 0; i < clicks; ++i) {
    SendAll({PointerAt(at, MOUSEEVENTF_LEFTDOWN)});
    WaitFor(LeftButtonDown, "the button to be down on " + what);
    SendAll({PointerAt(at, MOUSEEVENTF_LEFTUP)});
    WaitFor([] { return !LeftButtonDown(); }, "the button to be up on " + what);
  }
  return true;
}

inline INPUT KeyInput(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

inline void PressKey(WORD vk) { SendAll({KeyInput(vk, false), KeyInput(vk, true)}); }

}  // namespace program
