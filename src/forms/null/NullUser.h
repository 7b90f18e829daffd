// What a test does on the in-memory window system as a user would: activate a window, click,
// press keys in the focused control, ask a window to close, let the loop run.
#pragma once

#include "NullWidgetSet.h"
#include "WidgetSetEvents.h"

namespace forms::null {

// Makes the form the active window, as clicking on it does.
void Activate(TWinControl* form);
void Click(TWinControl* control);
// Down and up in the focused control.
void Press(Key key, ShiftState shift = {});
// Asks the form to close, as its close box or Alt+F4 does.
void CloseWindow(TWinControl* form);
// Runs every task posted, and every task those post, until none is left.
void RunUntilIdle();
TWinControl* FocusedControl();

}  // namespace forms::null
