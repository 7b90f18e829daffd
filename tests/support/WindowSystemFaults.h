// Makes the window system's next window construction or showing fail, for as long as the
// object lives, through the core's own fault points.
#pragma once

#include "Faults.h"

namespace testing_support {

class WindowSystemFaults {
public:
  WindowSystemFaults() = default;
  ~WindowSystemFaults() { forms::faults::Clear(); }
  WindowSystemFaults(const WindowSystemFaults&) = delete;
  WindowSystemFaults& operator=(const WindowSystemFaults&) = delete;

  // The next window construction, or the next showing of a window, fails with this system
  // error code and the system's text for it.
  void FailNextCreation(unsigned code) {
    forms::faults::FailNext(forms::faults::Point::WindowCreation, code);
  }
  void FailNextShow(unsigned code) {
    forms::faults::FailNext(forms::faults::Point::WindowShowing, code);
  }
};

}  // namespace testing_support
