// A window system in memory, with no toolkit: windows and controls are records, the loop a
// queue of tasks, a box a record a test answers. The core's rules run on it in core-tests, and
// a test acts on it as a user would (NullUser.h).
//
// Its files mirror the other backends': NullWidgetSet.cpp (the records), NullLoop.cpp,
// NullWindow.cpp, NullControls.cpp, NullBox.cpp, NullMonitors.cpp. It draws nothing and has
// no screen reader, so fonts and accessibility keep the interface's defaults.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "WidgetSet.h"

namespace forms::null {

// A window or a control.
struct Window {
  std::uint64_t Id = 0;
  TWinControl* Control = nullptr;
  std::uint64_t Parent = 0;         // a control's window; a form's owner window, or none
  std::optional<ControlKind> Kind;  // none for a form
  String Text;
  TRect Bounds;  // a form's client area on the screen; a control's place in its window
  bool Visible = false;
  bool Maximized = false;
  std::optional<SystemColor> Color;
};

// A box as it was shown.
struct ShownBox {
  BoxSpec Spec;
  TPoint Place;
};

struct Screen {
  std::map<std::uint64_t, std::unique_ptr<Window>> Windows;
  std::vector<MonitorInfo> Monitors = {
      {Bounds(0, 0, 1920, 1080), Bounds(0, 0, 1920, 1040), 96, true}};
  std::uint64_t Active = 0;
  std::uint64_t Focused = 0;
  std::deque<std::function<void()>> Tasks;
  bool QuitAsked = false;
  std::vector<ShownBox> Boxes;
  // Answers each box as its user would, while it is open; the first button when unset.
  std::function<int(const ShownBox&)> AnswerBox;
  String Clipboard;
  // Forms made as they are constructed (a system with a DPI per monitor), or as they are
  // first shown.
  bool WindowsMadeWhenShown = false;
};

Screen& TheScreen();
// A new record for a window or control inside the parent, if any.
Window& Add(TWinControl* control, Handle parent);
// The record behind a handle, or null once it has been destroyed.
Window* Find(Handle handle);
Window& Of(const TWinControl* control);
Handle HandleOf(const Window& window);

// The frame a form's client area sits in: a caption above and a border around.
constexpr int kBorder = 4;
constexpr int kCaption = 24;

}  // namespace forms::null
