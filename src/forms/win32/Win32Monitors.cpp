// Monitors as the core sees them, and the DPI of monitors and windows.
#include "Win32Testing.h"
#include "Win32WidgetSet.h"

#include <vector>

namespace forms::win32 {

namespace {

// MDT_EFFECTIVE_DPI: the DPI the system scales to on that monitor, as the user set it.
constexpr int kEffectiveDpi = 0;

MonitorInfo InfoOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor, &info);
  UINT dpiX = 96, dpiY = 96;
  if (!Api().GetDpiForMonitor ||
      FAILED(Api().GetDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY))) {
    const HDC screen = GetDC(nullptr);
    dpiY = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
  }
  return {ToTRect(info.rcMonitor), ToTRect(info.rcWork), static_cast<int>(dpiY),
          (info.dwFlags & MONITORINFOF_PRIMARY) != 0};
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM list) {
  reinterpret_cast<std::vector<MonitorInfo>*>(list)->push_back(InfoOf(monitor));
  return TRUE;
}

}  // namespace

namespace {
bool gWithoutDpiForWindow = false;
}  // namespace

void testing::AnswerWithoutDpiForWindow(bool without) { gWithoutDpiForWindow = without; }

namespace {

class Win32Monitors final : public ws::Monitors {
public:
  std::vector<MonitorInfo> All() override {
    std::vector<MonitorInfo> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
  }

  MonitorInfo MonitorOf(Handle window) override {
    return InfoOf(MonitorFromWindow(HwndOf(window), MONITOR_DEFAULTTONEAREST));
  }

  int DpiOf(Handle window) override {
    if (Api().GetDpiForWindow && !gWithoutDpiForWindow && window)
      return static_cast<int>(Api().GetDpiForWindow(HwndOf(window)));
    // Before GetDpiForWindow (Windows 8.1, Windows 10 before 1607): the DPI of the monitor the
    // window is on, which differs from the system's where monitors have different DPIs.
    if (Api().GetDpiForMonitor) {
      const HMONITOR monitor = window ? MonitorFromWindow(HwndOf(window), MONITOR_DEFAULTTONEAREST)
                                      : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
      UINT dpiX = 0, dpiY = 0;
      if (SUCCEEDED(Api().GetDpiForMonitor(monitor, kEffectiveDpi, &dpiX, &dpiY)) && dpiY)
        return static_cast<int>(dpiY);
    }
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
  }
};

}  // namespace

ws::Monitors& MonitorsPart() {
  static Win32Monitors part;
  return part;
}

}  // namespace forms::win32
