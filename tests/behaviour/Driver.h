// Drives the real toolkit as a user would. The behaviour tests are written once against these
// functions; each backend has its own implementation (DriverQt.cpp, ...).
#pragma once

#include <functional>
#include <ostream>
#include <optional>
#include <vector>

#include "Forms.h"
#include "WidgetSetEvents.h"

namespace driver {

struct BoxSeen {
  String Caption;
  String Text;
  bool ErrorIcon = false;
  std::vector<String> Buttons;
  TCustomForm* Owner = nullptr;  // the form whose window owns the box
  bool ApplicationModal = false;
};

enum class Dismiss { Ok, Enter, Escape, CloseBox };

// A mouse click on the control, through the window system.
void Click(TWinControl* control);
// A key pressed and released in the control that has the keyboard focus.
void PressKey(forms::Key key, forms::ShiftState shift = {});
// The request the window's close box or Alt+F4 sends.
void RequestClose(TCustomForm* form);
// Runs the event loop until nothing is pending.
void ProcessEvents();
// Asks the window system to activate the form's window and waits until it is active.
void Activate(TCustomForm* form);
// Runs the action, which is expected to open a modal box; while the box is open, runs
// whileOpen and reads the box, then dismisses it as asked. Empty when no box opened.
std::optional<BoxSeen> WithBox(const std::function<void()>& action, Dismiss how,
                               const std::function<void()>& whileOpen = {});
// Ctrl+C while the box is open (call inside whileOpen), then the clipboard's text.
String CopyOpenBox();
// The control with the keyboard focus, if it is one of the core's.
TWinControl* FocusedControl();
// The form whose window is active, if it is one of the core's.
TCustomForm* ActiveWindowForm();
bool IsOnScreen(TCustomForm* form);
// The text selection of a memo: caret position and selection length.
std::pair<int, int> MemoSelection(TWinControl* memo);
// Types text into the focused control as keystrokes.
void TypeText(const String& text);
// Erases everything in the focused memo (select all, delete).
void ClearFocusedMemo();

}  // namespace driver

namespace driver {
inline void PrintTo(Dismiss how, std::ostream* os) { *os << static_cast<int>(how); }
}  // namespace driver
