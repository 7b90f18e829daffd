// Controls of any kind as records holding their text; a memo's lines are kept as the core
// gives them.
#include "NullWidgetSet.h"

namespace forms::null {

namespace {

class NullControls final : public ws::Controls {
public:
  Handle CreateControl(ControlKind kind, TWinControl* control, Handle parent) override {
    Window& window = Add(control, parent);
    window.Kind = kind;
    window.Visible = true;
    return HandleOf(window);
  }

  void SetText(Handle handle, const String& text) override { Find(handle)->Text = text; }
  String Text(Handle handle) override { return Find(handle)->Text; }

  String MemoTail(Handle memo) override {
    const String& text = Find(memo)->Text;
    return text.size() > 2 ? text.substr(text.size() - 2) : text;
  }

  void MemoAppend(Handle memo, const String& text) override { Find(memo)->Text += text; }
  void MemoSetCaret(Handle, int) override {}
};

}  // namespace

ws::Controls& ControlsPart() {
  static NullControls part;
  return part;
}

}  // namespace forms::null
