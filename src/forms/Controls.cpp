#include "Controls.h"

#include <algorithm>

#include "Forms.h"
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

TCustomForm* TControl::ParentForm() {
  TControl* c = this;
  while (c->FParent) c = c->FParent;
  return dynamic_cast<TCustomForm*>(c);
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() { DestroyWindow(); }

void TWinControl::DestroyWindow() {
  DestroyComponents();
  if (FHandle) {
    Ws().DestroyHandle(FHandle);
    FHandle = nullptr;
  }
}

forms::Handle TWinControl::CreateControlHandle(forms::Handle) { return nullptr; }

void TWinControl::ParentChanged() {
  if (!FHandle && Parent() && Parent()->Handle()) {
    FHandle = CreateControlHandle(Parent()->Handle());
    if (TCustomForm* form = ParentForm()) form->ApplyFont(*this);
  }
  BoundsChanged();
}

void TWinControl::BoundsChanged() {
  TCustomForm* form = ParentForm();
  if (!FHandle || !form || form == this) return;
  const TRect client = Ws().GetBounds(Parent()->Handle());
  Parent()->AlignControls(client.Height());
}

void TWinControl::SetFocus() {
  if (FHandle) Ws().SetFocus(FHandle);
}

bool TWinControl::Visible() { return FHandle && Ws().IsVisible(FHandle); }

void TWinControl::AlignControls(int clientHeight) {
  TCustomForm* form = ParentForm();
  if (!form) return;
  // Controls aligned left take the full height in the order they were added; the others keep
  // their designed place relative to the top left corner.
  int left = 0;
  for (TControl* c : FControls) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (!w || !w->Handle()) continue;
    TRect r;
    if (c->Align() == alLeft) {
      const int width = form->Scale(c->Width());
      r = Bounds(left, 0, width, clientHeight);
      left += width;
    } else {
      r = Bounds(form->Scale(c->Left()), form->Scale(c->Top()), form->Scale(c->Width()),
                 form->Scale(c->Height()));
    }
    Ws().SetBounds(w->Handle(), r);
  }
}
