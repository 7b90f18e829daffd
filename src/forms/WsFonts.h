// The fonts windows and controls show their text in.
#pragma once

#include "System.h"
#include "WsHandle.h"

namespace forms {

struct FontSpec {
  String Name;
  int PixelHeight = 0;  // character height in device pixels
};

namespace ws {

class Fonts {
public:
  virtual ~Fonts() = default;
  // A system that draws no text of its own has nothing to do here.
  virtual void SetFont(Handle, const FontSpec&) {}
};

}  // namespace ws
}  // namespace forms
