// What the run-time reports when a failure leaves the main program, which can only happen
// before the event loop runs (creating or first showing the main window).
#pragma once

namespace forms {

// A box of its own for the failure being handled, then exit code 1. Installed as the
// terminate handler from the application's start.
[[noreturn]] void ReportFailureOutsideTheLoop();

}  // namespace forms
