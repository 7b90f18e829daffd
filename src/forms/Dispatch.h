// The one boundary between the window system and the core: every reaction to an event runs
// inside it, and whatever it raises goes to the application's error box instead of unwinding
// through the toolkit.
#pragma once

#include <functional>

namespace forms {

void HandleCurrentException() noexcept;

template <class F>
void Dispatch(F&& reaction) noexcept {
  try {
    reaction();
  } catch (...) {
    HandleCurrentException();
  }
}

// As above, for a reaction with a result; onFailure is returned when it raised.
template <class F, class R>
R Dispatch(F&& reaction, R onFailure) noexcept {
  try {
    return reaction();
  } catch (...) {
    HandleCurrentException();
    return onFailure;
  }
}

// Runs the task once the event loop has finished the current event, inside the boundary.
void Post(std::function<void()> task);

}  // namespace forms
