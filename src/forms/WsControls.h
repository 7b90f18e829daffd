// The controls inside a window, and the text of any window or control.
#pragma once

#include "System.h"
#include "WsHandle.h"

class TWinControl;

namespace forms {

// The kinds of control inside a window; each backend translates each into its own.
enum class ControlKind { Memo, Button };

namespace ws {

class Controls {
public:
  virtual ~Controls() = default;
  virtual Handle CreateControl(ControlKind kind, TWinControl* control, Handle parent) = 0;
  // What a window or control shows as its text, whatever its kind: a window's caption, a
  // button's caption, a memo's text. Line breaks are "\r\n" both ways.
  virtual void SetText(Handle handle, const String& text) = 0;
  virtual String Text(Handle handle) = 0;

  // Memos. The last two characters of the text, or all of it when shorter.
  virtual String MemoTail(Handle memo) = 0;
  virtual void MemoAppend(Handle memo, const String& text) = 0;  // caret to the end, not undoable
  virtual void MemoSetCaret(Handle memo, int position) = 0;
};

}  // namespace ws
}  // namespace forms
