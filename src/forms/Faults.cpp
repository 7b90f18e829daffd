#include "Faults.h"

#include <optional>

#include "Platform.h"
#include "SysUtils.h"

namespace forms::faults {

namespace {
std::optional<unsigned> gPending[2];
bool gWithoutVisualStyles = false;
bool gFramesLeftToTheProgram = false;
}  // namespace

void FailNext(Point point, unsigned systemErrorCode) {
  gPending[static_cast<int>(point)] = systemErrorCode;
}

void WithdrawVisualStyles(bool withdrawn) { gWithoutVisualStyles = withdrawn; }

bool VisualStylesWithdrawn() { return gWithoutVisualStyles; }

void LeaveFramesToTheProgram(bool left) { gFramesLeftToTheProgram = left; }

bool FramesLeftToTheProgram() { return gFramesLeftToTheProgram; }

void Clear() {
  for (auto& pending : gPending) pending.reset();
  gWithoutVisualStyles = false;
  gFramesLeftToTheProgram = false;
}

void Check(Point point) {
  std::optional<unsigned>& pending = gPending[static_cast<int>(point)];
  if (!pending) return;
  const unsigned code = *pending;
  pending.reset();
  throw EOSError(code, platform::SystemErrorText(code));
}

}  // namespace forms::faults
