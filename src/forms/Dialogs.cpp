#include "Dialogs.h"

#include "Forms.h"
#include "Rules.h"
#include "WidgetSet.h"
#include "WidgetSetEvents.h"

using forms::Ws;

namespace {

// Runs a box owned by the active window, modal to the whole application; afterwards the
// window that was active and the control that had its focus come back.
void RunBox(const String& text, forms::BoxIcon icon, int x, int y) {
  TCustomForm* owner = forms::ActiveForm();
  forms::BoxSpec spec;
  spec.Owner = owner ? owner->Handle() : nullptr;
  spec.Caption = Application->Title();
  spec.Text = text;
  spec.Icon = icon;
  spec.Buttons = {u"OK"};
  if (x == -1 && y == -1) {
    const TRect workArea = owner ? Ws().Monitors.MonitorOf(owner->Handle()).WorkArea
                                 : forms::PrimaryMonitor(Ws().Monitors.All()).WorkArea;
    spec.Place = [workArea](TSize size) { return forms::CentreIn(workArea, size); };
  } else {
    spec.Place = [x, y](TSize) { return TPoint{x, y}; };
  }
  const std::uint64_t ownerId = owner ? owner->Id() : 0;
  Ws().Boxes.ShowBox(spec);
  // The owner may have gone while the box was open (a release handled by the nested loop).
  if (TCustomForm* back = forms::FindForm(ownerId)) {
    Ws().Windows.ActivateWindow(back->Handle());
    if (TWinControl* control = back->ActiveControl()) control->SetFocus();
  }
}

}  // namespace

void ShowMessagePos(const String& Msg, int X, int Y) { RunBox(Msg, forms::BoxIcon::None, X, Y); }

void ShowMessage(const String& Msg) { ShowMessagePos(Msg, -1, -1); }

namespace forms {

void ShowErrorBox(const String& message) { RunBox(message, BoxIcon::Error, -1, -1); }

}  // namespace forms
