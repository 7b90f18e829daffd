// Native windows and controls, as the core places, shows, colours and focuses them. Bounds are
// in device pixels; a window's bounds are its client area in screen coordinates, a control's
// are relative to its parent's client area.
#pragma once

#include "System.h"
#include "WsHandle.h"
#include "WsLoop.h"

class TWinControl;

namespace forms {

enum class SystemColor { BtnFace, Window };

namespace ws {

class Windows {
public:
  virtual ~Windows() = default;
  // Whether a form makes its native window as it is constructed, so that it learns the DPI of
  // its monitor from it, or only when it is first shown, as on systems without a DPI per
  // monitor; a failure to make the window then comes from the showing.
  virtual bool MakesWindowAtConstruction() { return true; }
  virtual Handle CreateForm(TWinControl* control, Handle ownerWindow) = 0;
  // A form or a control, with every control inside it and whatever the backend keeps for
  // each of them: the core destroys a form's controls only through their form's.
  virtual void DestroyHandle(Handle handle) = 0;
  virtual void SetBounds(Handle control, const TRect& bounds) = 0;
  virtual TRect GetBounds(Handle handle) = 0;
  virtual void ResizeClient(Handle window, int width, int height) = 0;  // keeps the position
  virtual TRect GetFrameBounds(Handle window) = 0;  // the whole window, frame included
  virtual void MoveFrameTo(Handle window, TPoint topLeft) = 0;
  virtual void SetColor(Handle handle, SystemColor color) = 0;
  virtual void ShowWindow(Handle window, ShowState state) = 0;  // shows, raises, activates
  virtual void HideWindow(Handle window) = 0;
  virtual void ActivateWindow(Handle window) = 0;
  virtual void SetFocus(Handle control) = 0;
};

}  // namespace ws
}  // namespace forms
