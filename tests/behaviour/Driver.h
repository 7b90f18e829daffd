// Drives the real toolkit as a user would. The behaviour tests are written once against these
// functions; each backend has its own implementation (DriverQt.cpp, ...).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "Forms.h"
#include "WidgetSet.h"
#include "WidgetSetEvents.h"

namespace driver {

enum class Icon { None, Error, Other };

// How the window system draws a box: in its visual style (on Windows a task dialog), plain as
// where it has none (a classic message box), or in a frame of the program's own, as where the
// window system leaves the frames to the program (Wayland without the compositor's frames).
// The tests of boxes run on each the backend has.
enum class BoxStyle { Styled, Plain, OwnFrame };

struct BoxSeen {
  driver::BoxStyle Style = driver::BoxStyle::Styled;  // as read from the box's window
  String Caption;
  String Text;
  driver::Icon Icon = driver::Icon::None;
  std::vector<String> Buttons;
  TCustomForm* Owner = nullptr;  // the form whose window owns the box
  bool ApplicationModal = false;
};

// How long a test waits for the window system before it gives up and fails. Long, because the
// machines that run the tests are shared and busy; a wait that succeeds ends at once.
inline constexpr std::chrono::seconds kDeadline{60};

enum class Dismiss { Ok, Enter, Escape, CloseBox };

// A mouse click on the control, through the window system.
void Click(TWinControl* control);
// A key pressed and released in the control that has the keyboard focus.
void PressKey(forms::Key key, forms::ShiftState shift = {});
// The request the window's close box or Alt+F4 sends.
void RequestClose(TCustomForm* form);
// Handles every event and task pending now, and what they post in turn. It does not wait for
// the window system: what that answers later (activation, focus) is awaited with WaitUntil.
void ProcessEvents();
// Runs the event loop until the condition holds. When it does not hold within kDeadline, the
// current test fails with a line saying what was awaited. Returns whether it holds.
bool WaitUntil(const std::function<bool()>& condition, std::string_view what);
// Asks the window system to activate the form's window and waits until it is active.
void Activate(TCustomForm* form);
// Runs the action, which is expected to open a modal box; while the box is open, runs
// whileOpen and reads the box, then dismisses it as asked. Empty when no box opened. A box
// that does not close when dismissed, or a modal window that is not a box, fails the test
// and is closed, so the test goes on.
std::optional<BoxSeen> WithBox(const std::function<void()>& action, Dismiss how,
                               const std::function<void()>& whileOpen = {});
// The styles the backend draws boxes in.
std::vector<BoxStyle> BoxStyles();
// The boxes that follow take this style, as they would on a system with or without visual
// styles; false where the system here cannot draw it (the test then skips).
bool UseBoxStyle(BoxStyle style);
// What the open box shows, read from its window (call inside whileOpen).
std::optional<BoxSeen> ReadOpenBox();
// The open box's whole window, frame included, in screen coordinates (call inside whileOpen).
TRect OpenBoxFrame();
// Whether the open box's frame offers to minimise or maximise it, as the window system tells
// (call inside whileOpen); nothing where there is no frame to ask (Qt's offscreen platform).
std::optional<bool> OpenBoxCanMinimiseOrMaximise();
// Ctrl+C while the box is open (call inside whileOpen), then the clipboard's text.
String CopyOpenBox();
// The control with the keyboard focus, if it is one of the core's.
TWinControl* FocusedControl();
// The form whose window is active, if it is one of the core's.
TCustomForm* ActiveWindowForm();
bool IsOnScreen(TCustomForm* form);
// Whether the window system still has the native window or control of that handle.
bool NativeExists(forms::Handle handle);
// Whether the first form's window stands in front of the second's in the window system's
// stacking order; nothing where the platform keeps no such order (Qt's offscreen platform).
std::optional<bool> InFrontOf(TCustomForm* front, TCustomForm* behind);
// The work area (the monitor less the taskbar and panels) of the monitor the form is on.
TRect WorkAreaOf(TCustomForm* form);
// The work areas of every monitor, the primary monitor's first.
std::vector<TRect> MonitorWorkAreas();
// Moves the form's window so that its frame's top left corner is at the point (screen
// coordinates), as dragging it there does, and waits until it stands on that point's monitor.
void MoveWindowTo(TCustomForm* form, TPoint topLeft);
// The height of the characters the control draws its text in (the font's em height), in
// device pixels, as the system matched the font.
int CharacterHeight(TWinControl* control);
// A digest of the pixels the control shows on screen, read from the screen (or the window's
// backing store) without sending the control anything: what a person sees, not what a query
// of the control would make it draw.
std::uint64_t ShownPixels(TWinControl* control);
// The text selection of a memo: caret position and selection length.
std::pair<int, int> MemoSelection(TWinControl* memo);
// Where the memo draws the character at the index (counted in the text's "\r\n" line breaks):
// the top left corner of its cell relative to the area the memo shows text in.
TPoint MemoCharacterAt(TWinControl* memo, int index);
// The size of the area the memo shows text in: inside its border, less any scroll bars.
TSize MemoView(TWinControl* memo);
// Whether the control shows a scroll bar, horizontal or vertical.
bool ShowsScrollBar(TWinControl* control);
enum class Border { None, Flat, Sunken, Raised };
// The border the control is drawn with, as the toolkit draws it.
Border BorderOf(TWinControl* control);
// The colour (0xRRGGBB) shown on screen just inside the control's bottom right corner, within
// its border: where a memo with a few short lines shows only its background.
std::uint32_t ShownColourInCorner(TWinControl* control);
// A colour of the system's (0xRRGGBB), as the toolkit has it now.
std::uint32_t SystemColour(forms::SystemColor color);
// Types text into the focused control as keystrokes.
void TypeText(const String& text);
// Erases everything in the focused memo (select all, delete).
void ClearFocusedMemo();
// Ctrl+Z in the focused control: the user's undo.
void Undo();

}  // namespace driver

inline void PrintTo(const TRect& r, std::ostream* os) {
  *os << r.Left << "," << r.Top << " " << r.Width() << "x" << r.Height();
}

namespace driver {
inline void PrintTo(Dismiss how, std::ostream* os) { *os << static_cast<int>(how); }
inline void PrintTo(Icon icon, std::ostream* os) {
  *os << (icon == Icon::None ? "no icon" : icon == Icon::Error ? "the error icon" : "another icon");
}
inline void PrintTo(BoxStyle style, std::ostream* os) {
  *os << (style == BoxStyle::Styled ? "Styled" : style == BoxStyle::Plain ? "Plain" : "OwnFrame");
}
inline void PrintTo(Border border, std::ostream* os) {
  const char* names[] = {"no border", "a flat border", "a sunken border", "a raised border"};
  *os << names[static_cast<int>(border)];
}
}  // namespace driver
