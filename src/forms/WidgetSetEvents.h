// What a backend reports to the core. Each function runs the core's reaction inside the one
// dispatch boundary, so no exception ever reaches the toolkit's frames.
#pragma once

#include "System.h"

class TWinControl;

namespace forms {

struct BoxSpec;

enum class Key { Tab, Enter, Space, Escape, Left, Right, Up, Down, C, Other };

struct ShiftState {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

namespace events {

void Click(TWinControl* control);
void CloseRequest(TWinControl* form);
// The session is ending, or the program was asked to stop (a termination signal): it ends as
// when its main window is closed.
void EndRequest();
void Activated(TWinControl* form);
void FocusIn(TWinControl* control);
void ClientResized(TWinControl* form, int width, int height);
void DpiChanged(TWinControl* form, int dpi);
// True when the core has taken the key and the toolkit must not act on it.
bool KeyDown(TWinControl* control, Key key, ShiftState shift, bool autoRepeat);
bool KeyUp(TWinControl* control, Key key, ShiftState shift);
// A key pressed in an open box; true when the core has acted on it.
bool BoxKey(const BoxSpec& box, Key key, ShiftState shift);

}  // namespace events
}  // namespace forms
