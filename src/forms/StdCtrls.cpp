#include "StdCtrls.h"

#include "Rules.h"

using forms::Ws;

void TMemoLines::Add(const String& text) {
  const forms::Handle h = FMemo.Handle();
  if (!h) {
    FMemo.SetText(FMemo.Text() +
                  forms::LineToAppend(forms::EmptyOrEndsInLineBreak(FMemo.Text()), text));
    return;
  }
  Ws().MemoAppend(h, forms::LineToAppend(Ws().MemoEmptyOrEndsInLineBreak(h), text));
}

String TMemoLines::Text() const { return FMemo.Text(); }

TMemo::TMemo(TComponent* AOwner) : TWinControl(AOwner), Lines(&FLines), FLines(*this) {}

TMemo::~TMemo() { DestroyWindow(); }

String TMemo::Text() { return Handle() ? Ws().GetText(Handle()) : FText; }

void TMemo::SetText(const String& text) {
  FText = text;
  if (Handle()) Ws().SetText(Handle(), text);
}

void TMemo::SetCaret(int position) {
  if (Handle()) Ws().MemoSetCaret(Handle(), position);
}

forms::Handle TMemo::CreateControlHandle(forms::Handle parent) {
  const forms::Handle h = Ws().CreateMemo(this, parent);
  Ws().SetText(h, FText);
  Ws().SetColor(h, forms::SystemColor::Window);
  return h;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {}

TButton::~TButton() { DestroyWindow(); }

String TButton::Caption() { return FCaption; }

void TButton::SetCaption(const String& caption) {
  FCaption = caption;
  if (Handle()) Ws().SetText(Handle(), caption);
}

forms::Handle TButton::CreateControlHandle(forms::Handle parent) {
  const forms::Handle h = Ws().CreateButton(this, parent);
  Ws().SetText(h, FCaption);
  return h;
}
