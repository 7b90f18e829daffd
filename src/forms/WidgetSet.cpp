#include "WidgetSet.h"

#include "Dispatch.h"

namespace forms {

namespace {
bool gStarted = false;
}  // namespace

WidgetSet& Ws() {
  WidgetSet& widgetSet = BackendWidgetSet();
  if (!gStarted) {
    widgetSet.Initialize();
    gStarted = true;
  }
  return widgetSet;
}

void StopWidgetSet() {
  if (!gStarted) return;
  gStarted = false;
  BackendWidgetSet().Finalize();
}

void Post(std::function<void()> task) {
  Ws().PostTask([task = std::move(task)] { Dispatch(task); });
}

}  // namespace forms
