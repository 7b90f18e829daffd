// The core's reactions to what a backend reports, each inside the dispatch boundary and each
// keeping the form it concerns alive until it returns.
#include "Dispatch.h"
#include "Forms.h"
#include "Rules.h"
#include "WidgetSet.h"
#include "WidgetSetEvents.h"

namespace forms::events {

namespace {

// The form a reported control belongs to, unless it is being destroyed.
TCustomForm* LiveFormOf(TWinControl* control) {
  TCustomForm* form = control ? control->ParentForm() : nullptr;
  return form && !form->LettingGo() ? form : nullptr;
}

// Runs the reaction to an event on a control, given its form, inside the dispatch boundary
// and with the form kept alive while it runs: a handler that releases its own form and then
// opens a box still has its form when the box's loop has handled the release. An event for a
// form that is going is dropped.
template <class F>
void ReactOn(TWinControl* control, F&& reaction) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch([&] {
    const TCustomForm::Protector keep(*form);
    reaction(*form);
  });
}

// The same for a reaction that tells whether the core took the event: false when it was
// dropped or failed.
template <class F>
bool ReactOnKey(TWinControl* control, F&& reaction) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return false;
  return Dispatch(
      [&]() -> bool {
        const TCustomForm::Protector keep(*form);
        return reaction(*form);
      },
      false);
}

}  // namespace

void Click(TWinControl* control) {
  ReactOn(control, [control](TCustomForm&) { control->Click(); });
}

void CloseRequest(TWinControl* control) {
  ReactOn(control, [](TCustomForm& form) { form.Close(); });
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
  ReactOn(control, [](TCustomForm& form) { form.Activated(); });
}

void FocusIn(TWinControl* control) {
  ReactOn(control, [control](TCustomForm& form) { form.FocusMovedTo(control); });
}

void ClientResized(TWinControl* control, int, int height) {
  ReactOn(control, [height](TCustomForm& form) { form.ClientResized(height); });
}

void DpiChanged(TWinControl* control, int dpi) {
  ReactOn(control, [dpi](TCustomForm& form) { form.DpiChanged(dpi); });
}

bool KeyDown(TWinControl* control, Key key, ShiftState shift, bool autoRepeat) {
  return ReactOnKey(control, [&](TCustomForm& form) {
    // Tab and Shift+Tab move through the tab order in every control, the memo included.
    if (key == Key::Tab && !shift.Ctrl && !shift.Alt) {
      form.SelectNext(control, !shift.Shift);
      return true;
    }
    return control->KeyDown(key, shift, autoRepeat);
  });
}

bool KeyUp(TWinControl* control, Key key, ShiftState shift) {
  return ReactOnKey(control, [&](TCustomForm&) { return control->KeyUp(key, shift); });
}

bool BoxKey(const BoxSpec& box, Key key, ShiftState shift) {
  if (key != Key::C || !shift.Ctrl || shift.Alt) return false;
  return Dispatch(
      [&] {
        Ws().Boxes.SetClipboardText(BoxClipboardText(box.Caption, box.Text, box.Buttons));
        return true;
      },
      false);
}

}  // namespace forms::events
