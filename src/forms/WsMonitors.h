// The monitors and their pixel densities, in device pixels.
#pragma once

#include <vector>

#include "System.h"
#include "WsHandle.h"

namespace forms {

struct MonitorInfo {
  TRect Bounds;
  TRect WorkArea;
  int Dpi = 96;
  bool Primary = false;  // the monitor the system calls its primary one
};

namespace ws {

class Monitors {
public:
  virtual ~Monitors() = default;
  virtual std::vector<MonitorInfo> All() = 0;
  virtual MonitorInfo MonitorOf(Handle window) = 0;
  // The pixels per inch the program designs a window for; a system that scales windows itself
  // has the program draw them at 96.
  virtual int DpiOf(Handle) { return 96; }
};

}  // namespace ws
}  // namespace forms
