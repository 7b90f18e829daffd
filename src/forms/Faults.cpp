/*
 * Makes a chosen step fail once on demand: a code armed for a point is thrown as an EOSError by
 * that point's next check.
 */
#include "Faults.h"

#include <optional>

#include "Platform.h"
#include "SysUtils.h"

namespace forms::faults {

namespace {
std::optional<unsigned> gPending[2];
}  // namespace

void FailNext(Point point, unsigned systemErrorCode) {
  gPending[static_cast<int>(point)] = systemErrorCode;
}

void Clear() {
  for (auto& pending : gPending) pending.reset();
}

void Check(Point point) {
  std::optional<unsigned>& pending = gPending[static_cast<int>(point)];
  if (!pending) return;
  const unsigned code = *pending;
  // Cleared before the throw, or every later check of this point would fail too.
  pending.reset();
  throw EOSError(code, platform::SystemErrorText(code));
}

}  // namespace forms::faults
