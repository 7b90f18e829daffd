// Boxes as records: each is placed as the core says, runs what is pending as a box's own loop
// would, and is answered by the test.
#include "NullWidgetSet.h"

namespace forms::null {

namespace {

constexpr TSize kBoxSize{300, 120};

class NullBoxes final : public ws::Boxes {
public:
  int ShowBox(const BoxSpec& spec) override {
    Screen& screen = TheScreen();
    ShownBox box{spec, spec.Place ? spec.Place(kBoxSize) : TPoint{}};
    screen.Boxes.push_back(box);
    // The box is the active window while it is open, with the focus on its button.
    screen.Active = 0;
    screen.Focused = 0;
    BackendWidgetSet().Loop.HandlePending();
    return screen.AnswerBox ? screen.AnswerBox(box) : 0;
  }

  void SetClipboardText(const String& text) override { TheScreen().Clipboard = text; }
};

}  // namespace

ws::Boxes& BoxesPart() {
  static NullBoxes part;
  return part;
}

}  // namespace forms::null
