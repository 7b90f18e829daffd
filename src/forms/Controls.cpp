#include "Controls.h"

#include <algorithm>

#include "Rules.h"

using forms::Ws;

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
  if (FParent) std::erase(FParent->FControls, this);
}

void TControl::SetParent(TWinControl* parent) {
  if (FParent == parent) return;
  if (FParent) std::erase(FParent->FControls, this);
  FParent = parent;
  if (FParent) FParent->FControls.push_back(this);
  ParentChanged();
}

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
  for (TControl* c : FControls) c->FParent = nullptr;
}

void TWinControl::BeforeDestruction() {
  if (FHandle) {
    Ws().DestroyHandle(FHandle);
    FHandle = nullptr;
    FPlaced.reset();
  }
}

forms::Handle TWinControl::CreateControlHandle(forms::Handle) { return nullptr; }

void TWinControl::ParentChanged() {
  if (!FHandle && Parent() && Parent()->Handle()) {
    FHandle = CreateControlHandle(Parent()->Handle());
    FPlaced.reset();
    Parent()->ApplyFont(*this);
  }
  BoundsChanged();
}

void TWinControl::BoundsChanged() {
  if (!FHandle || !Parent()) return;
  const TRect client = Ws().GetBounds(Parent()->Handle());
  Parent()->AlignControls(client.Height());
}

int TWinControl::Scale(int value) const { return Parent() ? Parent()->Scale(value) : value; }

void TWinControl::ApplyFont(TWinControl& control) {
  if (Parent()) Parent()->ApplyFont(control);
}

bool TWinControl::KeyDown(forms::Key, forms::ShiftState, bool) { return false; }

bool TWinControl::KeyUp(forms::Key, forms::ShiftState) { return false; }

void TWinControl::SetFocus() {
  if (FHandle) Ws().SetFocus(FHandle);
}

void TWinControl::AlignControls(int clientHeight) {
  // Controls aligned left take the full height in the order they were added; the others keep
  // their designed place relative to the top left corner. A control already where it belongs
  // is not moved again: a form's layout runs as each control is added and as the form is
  // sized, and each move is a request to the window system.
  int left = 0;
  for (TControl* c : FControls) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || !w->Handle()) continue;
    TRect r;
    if (c->Align() == alLeft) {
      const int width = Scale(c->Width());
      r = Bounds(left, 0, width, clientHeight);
      left += width;
    } else {
      r = Bounds(Scale(c->Left()), Scale(c->Top()), Scale(c->Width()), Scale(c->Height()));
    }
    if (w->FPlaced == r) continue;
    Ws().SetBounds(w->Handle(), r);
    w->FPlaced = r;
  }
}
