// Where a test makes the window system fail as it would: the core asks here just before it
// makes a window and just before it shows one, and a failure set up for that moment is raised
// there as the system's error, to travel the real code path. A test can also take the
// system's visual styles away, as a system without them would be, for the boxes drawn then,
// or leave the windows' frames to the program, as some window systems do.
#pragma once

namespace forms::faults {

enum class Point { WindowCreation, WindowShowing };

// The next time the core reaches the point, it raises EOSError with this system error code
// and the system's text for it. Once only.
void FailNext(Point point, unsigned systemErrorCode);
// From now on the backend draws its boxes as it does where the system has no visual styles
// (on Windows, a classic message box instead of a task dialog), until they are given back or
// Clear() is called.
void WithdrawVisualStyles(bool withdrawn = true);
bool VisualStylesWithdrawn();
// From now on the backend draws its boxes as it does where the window system leaves the
// windows' frames to the program (on Wayland without the compositor's frames, the box draws
// its own), until this is undone or Clear() is called.
void LeaveFramesToTheProgram(bool left = true);
bool FramesLeftToTheProgram();
// Forgets every failure set up and not raised yet, gives the visual styles back and the
// frames to the window system.
void Clear();
// Raises the failure set up for the point, if there is one.
void Check(Point point);

}  // namespace forms::faults
