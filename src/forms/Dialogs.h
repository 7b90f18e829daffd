// Modal boxes: the message box the program shows and the error box of the event loop.
#pragma once

#include "System.h"

// Shows Msg in a modal box captioned with the application title, with one button "OK".
// X and Y place its top left corner; -1, -1 centres it in the work area of the active
// window's monitor.
void ShowMessagePos(const String& Msg, int X, int Y);
void ShowMessage(const String& Msg);

namespace forms {

// The event loop's error box: the application title, the error icon, one button "OK".
void ShowErrorBox(const String& message);

}  // namespace forms
