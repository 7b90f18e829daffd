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
enum class ShowState { Normal, Maximized, MinimizedNoActivate };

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

class WidgetSet {
public:
  virtual ~WidgetSet() = default;

  // The application.
  virtual void Initialize() = 0;
  virtual void Finalize() = 0;
  virtual String ExecutableFileName() = 0;  // without the directory
  virtual String LowerCase(const String& text) = 0;
  virtual ShowState StartupShowState() = 0;
  virtual void PostTask(std::function<void()> task) = 0;  // runs after the current event
  virtual void RunLoop() = 0;                             // until QuitLoop
  virtual void QuitLoop() = 0;
  virtual void ProcessMessages() = 0;  // handles what is pending, then returns

  // Windows and controls. Bounds are in device pixels; a window's bounds are its client
  // area in screen coordinates, a control's are relative to its parent's client area.
  virtual Handle CreateForm(TWinControl* control, Handle ownerWindow) = 0;
  virtual Handle CreateMemo(TWinControl* control, Handle parent) = 0;
  virtual Handle CreateButton(TWinControl* control, Handle parent) = 0;
  virtual void DestroyHandle(Handle handle) = 0;
  virtual void SetBounds(Handle control, const TRect& bounds) = 0;
  virtual TRect GetBounds(Handle handle) = 0;
  virtual void ResizeClient(Handle window, int width, int height) = 0;  // keeps the position
  virtual TRect GetFrameBounds(Handle window) = 0;  // the whole window, frame included
  virtual void MoveFrameTo(Handle window, TPoint topLeft) = 0;
  virtual void SetText(Handle handle, const String& text) = 0;
  virtual String GetText(Handle handle) = 0;  // line breaks as "\r\n"
  virtual void SetFont(Handle handle, const FontSpec& font) = 0;
  virtual void SetColor(Handle handle, SystemColor color) = 0;
  virtual void ShowWindow(Handle window, ShowState state) = 0;  // shows, raises, activates
  virtual void HideWindow(Handle window) = 0;
  virtual void MinimizeWindow(Handle window) = 0;
  virtual bool IsVisible(Handle handle) = 0;
  virtual void ActivateWindow(Handle window) = 0;
  virtual Handle ActiveWindow() = 0;  // the active top-level window, or null
  virtual void SetFocus(Handle control) = 0;

  // Memos.
  virtual bool MemoEmptyOrEndsInLineBreak(Handle memo) = 0;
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

// The widget set the core calls: the backend linked into this build.
WidgetSet& Ws();
// The backend linked into this build; each backend defines it.
WidgetSet& BackendWidgetSet();

}  // namespace forms
