/*
 * Starts the backend's loop on first use and finalizes it only if it was started.
 */
#include "WidgetSet.h"

namespace forms {

namespace {
bool gStarted = false;
}  // namespace

WidgetSet& Ws() {
  WidgetSet& widgetSet = BackendWidgetSet();
  if (!gStarted) {
    widgetSet.Loop.Initialize();
    // Set after Initialize returns, so a start that throws is tried again.
    gStarted = true;
  }
  return widgetSet;
}

void StopWidgetSet() {
  if (!gStarted) return;
  gStarted = false;
  BackendWidgetSet().Loop.Finalize();
}

}  // namespace forms
