// Switches only the tests turn: they make the Windows API backend behave as it does on systems
// the test machine is not.
#pragma once

namespace forms::win32::testing {

// From now on boxes are drawn as where the system has no visual styles (a classic message box
// instead of a task dialog), until undone.
void WithdrawVisualStyles(bool withdrawn);
// While set, window DPIs are found as on a system without GetDpiForWindow (Windows 8.1,
// Windows 10 before 1607), from the window's monitor.
void AnswerWithoutDpiForWindow(bool without);

}  // namespace forms::win32::testing
