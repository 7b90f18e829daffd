// The one interface between the class library's core and a window system, one part per
// concern (WsLoop.h, WsWindows.h, WsControls.h, WsBoxes.h, WsMonitors.h, WsFonts.h,
// WsAccessibility.h). A backend implements each part thinly, in its file of the same concern:
// it holds no rule of the platform, only the toolkit's own calls, and reports what the user
// does through the functions of WidgetSetEvents.h.
#pragma once

#include "WsAccessibility.h"
#include "WsBoxes.h"
#include "WsControls.h"
#include "WsFonts.h"
#include "WsLoop.h"
#include "WsMonitors.h"
#include "WsWindows.h"

namespace forms {

// The parts of one backend.
struct WidgetSet {
  ws::Loop& Loop;
  ws::Windows& Windows;
  ws::Controls& Controls;
  ws::Boxes& Boxes;
  ws::Monitors& Monitors;
  ws::Fonts& Fonts;
  ws::Accessibility& Accessibility;
};

// The widget set the core calls: the backend linked into this build, started the first time
// it is asked for.
WidgetSet& Ws();
// Takes the widget set down at the end of the program.
void StopWidgetSet();
// The backend linked into this build; each backend defines it.
WidgetSet& BackendWidgetSet();

}  // namespace forms
