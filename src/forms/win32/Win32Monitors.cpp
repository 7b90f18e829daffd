// Monitors as the core sees them, and the DPI of monitors and windows.
#include "Win32WidgetSet.h"

#include <vector>

namespace forms::win32 {

namespace {

MonitorInfo InfoOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(monitor, &info);
  UINT dpiX = 96, dpiY = 96;
  if (!Api().GetDpiForMonitor || FAILED(Api().GetDpiForMonitor(monitor, 0, &dpiX, &dpiY))) {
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

std::vector<MonitorInfo> Win32WidgetSet::Monitors() {
  std::vector<MonitorInfo> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

MonitorInfo Win32WidgetSet::MonitorOf(Handle window) {
  return InfoOf(MonitorFromWindow(HwndOf(window), MONITOR_DEFAULTTONEAREST));
}

int Win32WidgetSet::DpiOf(Handle window) {
  if (Api().GetDpiForWindow && window)
    return static_cast<int>(Api().GetDpiForWindow(HwndOf(window)));
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

}  // namespace forms::win32
