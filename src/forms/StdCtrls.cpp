#include "StdCtrls.h"

#include <cstdint>

#include "Forms.h"
#include "Rules.h"
#include "WidgetSet.h"

using forms::Ws;

void TMemoLines::Add(const String& text) {
  const forms::Handle h = FMemo.Handle();
  if (!h) {
    FMemo.SetText(FMemo.Text() +
                  forms::LineToAppend(forms::EmptyOrEndsInLineBreak(FMemo.Text()), text));
    return;
  }
  Ws().Controls.MemoAppend(
      h, forms::LineToAppend(forms::EmptyOrEndsInLineBreak(Ws().Controls.MemoTail(h)), text));
}

String TMemoLines::Text() const { return FMemo.Text(); }

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), Lines(&FLines), FLines(*this) {}

void TMemo::SetCaret(int position) {
  if (Handle()) Ws().Controls.MemoSetCaret(Handle(), position);
}

forms::Handle TMemo::CreateControlHandle(forms::Handle parent) {
  const forms::Handle h = Ws().Controls.CreateControl(forms::ControlKind::Memo, this, parent);
  Ws().Windows.SetColor(h, forms::SystemColor::Window);
  // A memo shows no caption: a screen reader names it by the component's name, as the
  // buttons are named by their captions.
  Ws().Accessibility.SetAccessibleName(h, Name());
  return h;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {}

forms::Handle TButton::CreateControlHandle(forms::Handle parent) {
  return Ws().Controls.CreateControl(forms::ControlKind::Button, this, parent);
}

namespace {

// The button on which Space went down, by address and id: a button made later at the same
// address has another id, and Space coming up on it clicks nothing.
struct {
  const TWinControl* Control = nullptr;
  std::uint64_t Id = 0;
} gSpaceDownOn;

}  // namespace

bool TButton::KeyDown(forms::Key key, forms::ShiftState shift, bool autoRepeat) {
  using forms::Key;
  TCustomForm* form = ParentForm();
  switch (key) {
    case Key::Right:
    case Key::Down:
      if (form) form->SelectNext(this, true);
      return true;
    case Key::Left:
    case Key::Up:
      if (form) form->SelectNext(this, false);
      return true;
    case Key::Enter:
      if (shift.Shift || shift.Ctrl || shift.Alt) return false;
      Click();
      return true;
    case Key::Space:
      if (!autoRepeat) gSpaceDownOn = {this, Id()};
      return true;
    default: return false;  // Escape included: no button answers it
  }
}

bool TButton::KeyUp(forms::Key key, forms::ShiftState) {
  if (key != forms::Key::Space) return false;
  const bool click = gSpaceDownOn.Control == this && gSpaceDownOn.Id == Id();
  gSpaceDownOn = {};
  if (click) Click();
  return true;
}
