// What assistive technology (a screen reader) is told about windows and controls.
#pragma once

#include "System.h"
#include "WsHandle.h"

namespace forms::ws {

class Accessibility {
public:
  virtual ~Accessibility() = default;
  // The name given to a control that shows no caption of its own; nothing to do where no
  // screen reader can ask.
  virtual void SetAccessibleName(Handle, const String&) {}
};

}  // namespace forms::ws
