// Switches only the tests turn: they make the Qt backend behave as it does on systems the test
// machine is not.
#pragma once

namespace forms::qt::testing {

// From now on boxes are drawn as where the window system leaves the windows' frames to the
// program (on Wayland without the compositor's frames, a box draws its own), until undone.
void LeaveFramesToTheProgram(bool left);

}  // namespace forms::qt::testing
