// Modal message boxes and the clipboard they copy to.
#pragma once

#include <functional>
#include <vector>

#include "System.h"
#include "WsHandle.h"

namespace forms {

enum class BoxIcon { None, Error };

struct BoxSpec {
  Handle Owner = nullptr;
  String Caption;
  String Text;
  BoxIcon Icon = BoxIcon::None;
  std::vector<String> Buttons;  // the first is the default and answers Escape
  // Given the box's size, where its top left corner goes.
  std::function<TPoint(TSize)> Place;
};

namespace ws {

class Boxes {
public:
  virtual ~Boxes() = default;
  // Runs a nested loop until the box is dismissed; returns the index of the button.
  virtual int ShowBox(const BoxSpec& spec) = 0;
  virtual void SetClipboardText(const String& text) = 0;
};

}  // namespace ws
}  // namespace forms
