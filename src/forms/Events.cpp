// The core's reactions to what a backend reports, each inside the dispatch boundary.
#include <algorithm>

#include "Dispatch.h"
#include "Forms.h"
#include "Rules.h"
#include "StdCtrls.h"
#include "WidgetSetEvents.h"

namespace forms::events {

namespace {

// The form a reported control belongs to, unless it is being destroyed.
TCustomForm* LiveFormOf(TWinControl* control) {
  TCustomForm* form = control ? control->ParentForm() : nullptr;
  return form && !form->Destroying() ? form : nullptr;
}

bool IsButton(TWinControl* control) { return dynamic_cast<TButton*>(control) != nullptr; }

bool NoModifiers(ShiftState s) { return !s.Shift && !s.Ctrl && !s.Alt; }

// The button on which Space went down; it clicks when Space comes up on the same button.
TWinControl* gSpaceDownOn = nullptr;

}  // namespace

void Click(TWinControl* control) {
  if (!LiveFormOf(control)) return;
  Dispatch([control] { control->Click(); });
}

void CloseRequest(TWinControl* form) {
  if (!LiveFormOf(form)) return;
  Dispatch([form] { static_cast<TCustomForm*>(form)->Close(); });
}

void EndRequest() {
  Dispatch([] {
    if (TCustomForm* main = Application->MainForm())
      main->Close();
    else
      Application->Terminate();
  });
}

void Activated(TWinControl* form) {
  if (!LiveFormOf(form)) return;
  Dispatch([form] { static_cast<TCustomForm*>(form)->Activated(); });
}

void FocusIn(TWinControl* control) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return;
  Dispatch([form, control] { form->FocusMovedTo(control); });
}

void ClientResized(TWinControl* form, int, int height) {
  if (!LiveFormOf(form)) return;
  Dispatch([form, height] { static_cast<TCustomForm*>(form)->ClientResized(height); });
}

void DpiChanged(TWinControl* form, int dpi) {
  if (!LiveFormOf(form)) return;
  Dispatch([form, dpi] { static_cast<TCustomForm*>(form)->DpiChanged(dpi); });
}

bool KeyDown(TWinControl* control, Key key, ShiftState shift, bool autoRepeat) {
  TCustomForm* form = LiveFormOf(control);
  if (!form) return false;
  return Dispatch(
      [&]() -> bool {
        // Tab and Shift+Tab move through the tab order in every control, the memo included.
        if (key == Key::Tab && !shift.Ctrl && !shift.Alt) {
          form->SelectNext(control, !shift.Shift);
          return true;
        }
        if (!IsButton(control)) return false;
        switch (key) {
          case Key::Right:
          case Key::Down: form->SelectNext(control, true); return true;
          case Key::Left:
          case Key::Up: form->SelectNext(control, false); return true;
          case Key::Enter:
            if (!NoModifiers(shift)) return false;
            control->Click();
            return true;
          case Key::Space:
            if (!autoRepeat) gSpaceDownOn = control;
            return true;
          default: return false;  // Escape included: no button answers it
        }
      },
      false);
}

bool KeyUp(TWinControl* control, Key key, ShiftState) {
  if (key != Key::Space || !IsButton(control)) return false;
  const bool click = gSpaceDownOn == control;
  gSpaceDownOn = nullptr;
  if (click && LiveFormOf(control)) Dispatch([control] { control->Click(); });
  return true;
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
