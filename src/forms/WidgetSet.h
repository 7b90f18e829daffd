// The one interface between the class library's core and a window system. A backend
// implements it thinly: it holds no rule of the platform, only the toolkit's own calls,
// and reports what the user does through the functions of WidgetSetEvents.h.
#pragma once

#include <functional>
#include <vector>

#include "System.h"

class TWinControl;

namespace forms {

// A native window or control, opaque to the core.
struct NativeWindow;
using Handle = NativeWindow*;

enum class SystemColor { BtnFace, Window, WindowText };
enum class BoxIcon { None, Error };
// How a window is shown. SystemDefault is the state the window system gives a program's first
// window from the request the program was started with, where the program itself looks at no
// request other than maximised and minimised without activation.
enum class ShowState { Normal, Maximized, MinimizedNoActivate, SystemDefault };

struct FontSpec {
  String Name;
  int PixelHeight = 0;  // character height in device pixels
  SystemColor Color = SystemColor::WindowText;
};

struct MonitorInfo {
  TRect Bounds;
  TRect WorkArea;
  int Dpi = 96;
  bool Primary = false;  // the monitor the system calls its primary one
};

struct BoxSpec {
  Handle Owner = nullptr;
  String Caption;
  String Text;
  BoxIcon Icon = BoxIcon::None;
  std::vector<String> Buttons;  // the first is the default and answers Escape
  // Given the box's size, where its top left corner goes.
  std::function<TPoint(TSize)> Place;
};

// The kinds of control inside a window.
enum class ControlKind { Memo, Button };

class WidgetSet {
public:
  virtual ~WidgetSet() = default;

  // The application. Initialize may be called again and does nothing then.
  virtual void Initialize() = 0;
  virtual void Finalize() = 0;
  virtual ShowState StartupShowState() = 0;
  virtual void PostTask(std::function<void()> task) = 0;  // runs after the current event
  virtual void RunLoop() = 0;                             // until QuitLoop
  virtual void QuitLoop() = 0;
  // Handles every event and task pending now; false when the loop has been asked to quit.
  virtual bool HandlePending() = 0;

  // Windows and controls. Bounds are in device pixels; a window's bounds are its client
  // area in screen coordinates, a control's are relative to its parent's client area.
  virtual Handle CreateForm(TWinControl* control, Handle ownerWindow) = 0;
  virtual Handle CreateControl(ControlKind kind, TWinControl* control, Handle parent) = 0;
  virtual void DestroyHandle(Handle handle) = 0;
  virtual void SetBounds(Handle control, const TRect& bounds) = 0;
  virtual TRect GetBounds(Handle handle) = 0;
  virtual void ResizeClient(Handle window, int width, int height) = 0;  // keeps the position
  virtual TRect GetFrameBounds(Handle window) = 0;  // the whole window, frame included
  virtual void MoveFrameTo(Handle window, TPoint topLeft) = 0;
  virtual void SetWindowCaption(Handle window, const String& caption) = 0;
  virtual String WindowCaption(Handle window) = 0;
  virtual void SetFont(Handle handle, const FontSpec& font) = 0;
  virtual void SetColor(Handle handle, SystemColor color) = 0;
  virtual void ShowWindow(Handle window, ShowState state) = 0;  // shows, raises, activates
  virtual void HideWindow(Handle window) = 0;
  virtual void MinimizeWindow(Handle window) = 0;
  virtual void ActivateWindow(Handle window) = 0;
  virtual void SetFocus(Handle control) = 0;
  // The name assistive technology (a screen reader) gives a control that shows no caption of
  // its own.
  virtual void SetAccessibleName(Handle control, const String& name) = 0;

  // Buttons.
  virtual void SetButtonCaption(Handle button, const String& caption) = 0;
  virtual String ButtonCaption(Handle button) = 0;

  // Memos. Line breaks are "\r\n" both ways.
  virtual void SetMemoText(Handle memo, const String& text) = 0;
  virtual String MemoText(Handle memo) = 0;
  // The last two characters of the text, or all of it when shorter.
  virtual String MemoTail(Handle memo) = 0;
  virtual void MemoAppend(Handle memo, const String& text) = 0;  // caret to the end, not undoable
  virtual void MemoSetCaret(Handle memo, int position) = 0;

  // Monitors, in device pixels.
  virtual std::vector<MonitorInfo> Monitors() = 0;
  virtual MonitorInfo MonitorOf(Handle window) = 0;
  virtual int DpiOf(Handle window) = 0;

  // Modal boxes: runs a nested loop until dismissed, returns the index of the button.
  virtual int ShowBox(const BoxSpec& spec) = 0;
  virtual void SetClipboardText(const String& text) = 0;
};

// The widget set the core calls: the backend linked into this build, started the first time
// it is asked for.
WidgetSet& Ws();
// Takes the widget set down at the end of the program.
void StopWidgetSet();
// The backend linked into this build; each backend defines it.
WidgetSet& BackendWidgetSet();

}  // namespace forms
