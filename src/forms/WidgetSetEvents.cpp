// The core's reactions to what a backend reports, each inside the dispatch boundary and each
// keeping the form it concerns alive until it returns.
#include "Dispatch.h"
#include "Forms.h"
#include "Rules.h"
#include "WidgetSetEvents.h"

namespace forms::events {

namespace {

// The form a reported control belongs to, unless it is being destroyed.
TCustomForm* LiveFormOf(TWinControl* control) {
  TCustomForm* form = control ? control->ParentForm() : nullptr;
  return form && !form->Destroying() ? form : nullptr;
}

// The reaction, with the form kept alive while it runs: a handler that releases its own form
// and then opens a box still has its form when the box's loop has handled the release.
template <class F>
auto KeepingAlive(TCustomForm& form, F&& reaction) {
  return [&form, &reaction] {
    const TCustomForm::Protector keep(form);
    return reaction();
  };
}

}  // namespace

void Click(TWinControl* control) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch(KeepingAlive(*form, [control] { control->Click(); }));
}

void CloseRequest(TWinControl* control) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch(KeepingAlive(*form, [form] { form->Close(); }));
}

void EndRequest() {
  Dispatch([] {
    if (TCustomForm* main = Application->MainForm())
      main->Close();
    else
      Application->Terminate();
  });
}

void Activated(TWinControl* control) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch(KeepingAlive(*form, [form] { form->Activated(); }));
}

void FocusIn(TWinControl* control) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch(KeepingAlive(*form, [form, control] { form->FocusMovedTo(control); }));
}

void ClientResized(TWinControl* control, int, int height) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch(KeepingAlive(*form, [form, height] { form->ClientResized(height); }));
}

void DpiChanged(TWinControl* control, int dpi) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch(KeepingAlive(*form, [form, dpi] { form->DpiChanged(dpi); }));
}

bool KeyDown(TWinControl* control, Key key, ShiftState shift, bool autoRepeat) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return false;
  return Dispatch(KeepingAlive(*form,
                               [&]() -> bool {
                                 // Tab and Shift+Tab move through the tab order in every
                                 // control, the memo included.
                                 if (key == Key::Tab && !shift.Ctrl && !shift.Alt) {
                                   form->SelectNext(control, !shift.Shift);
                                   return true;
                                 }
                                 return control->KeyDown(key, shift, autoRepeat);
                               }),
                  false);
}

bool KeyUp(TWinControl* control, Key key, ShiftState shift) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return false;
  return Dispatch(KeepingAlive(*form, [&] { return control->KeyUp(key, shift); }), false);
}

bool BoxKey(const BoxSpec& box, Key key, ShiftState shift) {
  if (key != Key::C || !shift.Ctrl || shift.Alt) return false;
  return Dispatch(
      [&] {
        Ws().SetClipboardText(BoxClipboardText(box.Caption, box.Text, box.Buttons));
        return true;
      },
      false);
}

}  // namespace forms::events
