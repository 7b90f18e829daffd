// Where a test makes the window system fail as it would: the core asks here just before it
// makes a window and just before it shows one, and a failure set up for that moment is raised
// there as the system's error, to travel the real code path.
#pragma once

namespace forms::faults {

enum class Point { WindowCreation, WindowShowing };

// The next time the core reaches the point, it raises EOSError with this system error code
// and the system's text for it. Once only.
void FailNext(Point point, unsigned systemErrorCode);
// Forgets every failure set up and not raised yet.
void Clear();
// Raises the failure set up for the point, if there is one.
void Check(Point point);

}  // namespace forms::faults
