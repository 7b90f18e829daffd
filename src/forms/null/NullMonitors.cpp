// Monitors as the test lays them out; a window is on the monitor that holds its centre.
#include "NullWidgetSet.h"

namespace forms::null {

namespace {

class NullMonitors final : public ws::Monitors {
public:
  std::vector<MonitorInfo> All() override { return TheScreen().Monitors; }

  MonitorInfo MonitorOf(Handle handle) override {
    const Window* window = Find(handle);
    while (window->Kind) window = Find(HandleOfId(window->Parent));
    const TRect& r = window->Bounds;
    const TPoint centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    for (const MonitorInfo& m : TheScreen().Monitors)
      if (centre.X >= m.Bounds.Left && centre.X < m.Bounds.Right && centre.Y >= m.Bounds.Top &&
          centre.Y < m.Bounds.Bottom)
        return m;
    return TheScreen().Monitors.front();
  }

  int DpiOf(Handle window) override { return MonitorOf(window).Dpi; }

private:
  static Handle HandleOfId(std::uint64_t id) {
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(id));
  }
};

}  // namespace

ws::Monitors& MonitorsPart() {
  static NullMonitors part;
  return part;
}

}  // namespace forms::null
