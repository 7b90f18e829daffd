#include "Dispatch.h"

#include "Application.h"
#include "WidgetSet.h"

namespace forms {

void HandleCurrentException() noexcept {
  try {
    Application->HandleException();
  } catch (...) {
    // Nothing is left to report a failure of the error box itself with.
  }
}

void Post(std::function<void()> task) {
  Ws().Loop.PostTask([task = std::move(task)] { Dispatch(task); });
}

}  // namespace forms
