#include "Controls.h"

#include <algorithm>

#include "Forms.h"
#include "Rules.h"
#include "WidgetSet.h"

using forms::Ws;

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() = default;

void TControl::SetBounds(int left, int top, int width, int height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  BoundsChanged();
}

void TControl::SetAlign(TAlign align) {
  FAlign = align;
  BoundsChanged();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

TCustomForm* TControl::ParentForm() {
  TControl* c = this;
  while (c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}

namespace {
std::uint64_t gNextId = 1;
}  // namespace

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FId(gNextId++) {}

// Only a control deleted without Free gets here with its native control or its owned
// components: they go now, while the children list they leave still exists. Children owned
// elsewhere lose their parent.
TWinControl::~TWinControl() {
  LetGo();
  DestroyComponents();
  for (TWinControl* c : FControls) c->FParent = nullptr;
  if (Parent()) std::erase(Parent()->FControls, this);
}

void TWinControl::SetParent(TWinControl* parent) {
  if (Parent() == parent) return;
  if (Parent()) std::erase(Parent()->FControls, this);
  FParent = parent;
  if (parent) parent->FControls.push_back(this);
  ParentChanged();
}

String TWinControl::Text() const { return FHandle ? Ws().Controls.Text(FHandle) : FText; }

void TWinControl::SetText(const String& text) {
  FText = text;
  if (FHandle) Ws().Controls.SetText(FHandle, text);
}

void TWinControl::BeforeDestruction() {
  if (!FHandle) return;
  // A native window takes the controls inside it with it, at a fraction of the cost of
  // destroying each of them first: a control whose parent goes too leaves its native control
  // to the parent's, which goes once every owned control has let go. No event reaches it in
  // between: its form is already letting go.
  if (Parent() && Parent()->LettingGo() && Parent()->FHandle) {
    ForgetHandles();
    return;
  }
  Ws().Windows.DestroyHandle(FHandle);
  ForgetHandles();
}

void TWinControl::ForgetHandles() {
  FHandle = nullptr;
  FPlaced.reset();
  for (TWinControl* c : FControls) c->ForgetHandles();
}

forms::Handle TWinControl::CreateControlHandle(forms::Handle) { return nullptr; }

void TWinControl::ParentChanged() {
  if (!FHandle && Parent() && Parent()->Handle()) {
    FHandle = CreateControlHandle(Parent()->Handle());
    FPlaced.reset();
    if (FHandle) Ws().Controls.SetText(FHandle, FText);
    Parent()->ApplyFont(*this);
  }
  BoundsChanged();
}

void TWinControl::BoundsChanged() {
  if (!FHandle || !Parent()) return;
  const TRect client = Ws().Windows.GetBounds(Parent()->Handle());
  Parent()->AlignControls(client.Height());
}

int TWinControl::Scale(int value) const { return Parent() ? Parent()->Scale(value) : value; }

void TWinControl::ApplyFont(TWinControl& control) {
  if (Parent()) Parent()->ApplyFont(control);
}

bool TWinControl::KeyDown(forms::Key, forms::ShiftState, bool) { return false; }

bool TWinControl::KeyUp(forms::Key, forms::ShiftState) { return false; }

void TWinControl::SetFocus() {
  if (FHandle) Ws().Windows.SetFocus(FHandle);
}

void TWinControl::AlignControls(int clientHeight) {
  // Controls aligned left take the full height in the order they were added; the others keep
  // their designed place relative to the top left corner. A control already where it belongs
  // is not moved again: a form's layout runs as each control is added and as the form is
  // sized, and each move is a request to the window system.
  int left = 0;
  for (TWinControl* w : FControls) {
    if (!w->Handle()) continue;
    TRect r;
    if (w->Align() == alLeft) {
      const int width = Scale(w->Width());
      r = Bounds(left, 0, width, clientHeight);
      left += width;
    } else {
      r = Bounds(Scale(w->Left()), Scale(w->Top()), Scale(w->Width()), Scale(w->Height()));
    }
    if (w->FPlaced == r) continue;
    Ws().Windows.SetBounds(w->Handle(), r);
    w->FPlaced = r;
  }
}
