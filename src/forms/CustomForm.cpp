#include "CustomForm.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "Application.h"
#include "Dispatch.h"
#include "Faults.h"
#include "Rules.h"
#include "WidgetSet.h"

using forms::Ws;

namespace {

// Every live form, in creation order, with the names they bear.
struct FormRegistry {
  std::vector<std::pair<std::uint64_t, TCustomForm*>> Forms;
  std::unordered_multiset<String> FoldedNames;
  // Per folded base name, the number from which a free numbered name may be found: every
  // number below it is in use.
  std::unordered_map<String, int> NumberFrom;
  TCustomForm* Active = nullptr;

  TCustomForm* Find(std::uint64_t id) const {
    for (const auto& [formId, form] : Forms)
      if (formId == id) return form;
    return nullptr;
  }
};

FormRegistry& Registry() {
  static FormRegistry registry;
  return registry;
}

}  // namespace

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  if (Ws().Windows.MakesWindowAtConstruction()) MakeWindow(false);
  Registry().Forms.emplace_back(Id(), this);
}

void TCustomForm::MakeWindow(bool late) {
  // With the taskbar button on the main window, every other form has it as owner window: no
  // taskbar button of its own, always in front of it, hidden while it is minimised.
  TCustomForm* mainForm = Application->MainForm();
  const forms::Handle ownerWindow =
      Application->MainFormOnTaskBar && mainForm ? mainForm->Handle() : nullptr;
  forms::faults::Check(forms::faults::Point::WindowCreation);
  const String caption = Text();  // given before the window was made, if it was
  SetHandle(Ws().Windows.CreateForm(this, ownerWindow));
  FDpi = Ws().Monitors.DpiOf(Handle());
  ApplyColor();
  if (!late) return;
  // What the form was given before it had its window: its caption, font and size, and the
  // controls put on it, each made with its text, font and place.
  if (!caption.empty()) Ws().Controls.SetText(Handle(), caption);
  ApplyFont(*this);
  if (FClientWidth || FClientHeight)
    Ws().Windows.ResizeClient(Handle(), Scale(FClientWidth), Scale(FClientHeight));
  for (TWinControl* c : Controls()) c->ParentChanged();
}

TCustomForm::~TCustomForm() {
  LetGo();  // a form deleted without Free
  FormRegistry& registry = Registry();
  std::erase_if(registry.Forms, [this](const auto& entry) { return entry.second == this; });
  if (!Name().empty()) {
    const String folded = forms::FoldName(Name());
    auto it = registry.FoldedNames.find(folded);
    if (it != registry.FoldedNames.end()) registry.FoldedNames.erase(it);
    // The number this name bore is free again: searches start no higher than it.
    if (const auto numbered = forms::NumberedName(folded)) {
      auto from = registry.NumberFrom.find(numbered->first);
      if (from != registry.NumberFrom.end())
        from->second = std::min(from->second, numbered->second);
    }
  }
  if (registry.Active == this) registry.Active = nullptr;
  if (Application->FMainForm == this) Application->FMainForm = nullptr;
}

void TCustomForm::SetUniqueName(const String& base) {
  FormRegistry& registry = Registry();
  int& from = registry.NumberFrom.try_emplace(forms::FoldName(base), 1).first->second;
  const String name = forms::UniqueName(
      base,
      [&](const String& candidate) {
        return registry.FoldedNames.contains(forms::FoldName(candidate));
      },
      from);
  registry.FoldedNames.insert(forms::FoldName(name));
  SetName(name);
}

void TCustomForm::SetClientSize(int width, int height) {
  FClientWidth = width;
  FClientHeight = height;
  if (!Handle()) return;
  Ws().Windows.ResizeClient(Handle(), Scale(width), Scale(height));
  AlignControls(Scale(height));
}

void TCustomForm::SetColor(TColor color) {
  FColor = color;
  if (Handle()) ApplyColor();
}

void TCustomForm::ApplyColor() {
  Ws().Windows.SetColor(
      Handle(), FColor == clWindow ? forms::SystemColor::Window : forms::SystemColor::BtnFace);
}

int TCustomForm::Scale(int value) const {
  return forms::ScaleForDpi(value, FDpi, DesignedPixelsPerInch);
}

void TCustomForm::ApplyFont(TWinControl& control) {
  if (!control.Handle()) return;
  // A negative height is the character height; a positive one the cell height.
  const int height = Font.Height < 0 ? -Font.Height : Font.Height;
  Ws().Fonts.SetFont(control.Handle(), {Font.Name, Scale(height)});
}

void TCustomForm::ApplyScale() {
  ApplyFont(*this);
  for (TWinControl* c : Controls()) ApplyFont(*c);
  const TRect client = Ws().Windows.GetBounds(Handle());
  AlignControls(client.Height());
}

void TCustomForm::DpiChanged(int dpi) {
  if (dpi <= 0 || dpi == FDpi) return;
  const TRect client = Ws().Windows.GetBounds(Handle());
  const int oldDpi = FDpi;
  FDpi = dpi;
  Ws().Windows.ResizeClient(Handle(), forms::ScaleForDpi(client.Width(), dpi, oldDpi),
                            forms::ScaleForDpi(client.Height(), dpi, oldDpi));
  ApplyScale();
}

void TCustomForm::Show() { ShowWithState(forms::ShowState::Normal); }

void TCustomForm::ShowWithState(forms::ShowState state) {
  // A window shown while the active window is on another monitor follows it there.
  if (!Handle()) MakeWindow(true);
  TCustomForm* active = forms::ActiveForm();
  if (active && active != this) {
    const forms::MonitorInfo placed = Ws().Monitors.MonitorOf(Handle());
    const forms::MonitorInfo target = Ws().Monitors.MonitorOf(active->Handle());
    if (placed.Bounds != target.Bounds) {
      const TRect r = forms::PlaceOnMonitor(Ws().Windows.GetFrameBounds(Handle()), placed.Bounds,
                                            target.Bounds);
      Ws().Windows.MoveFrameTo(Handle(), {r.Left, r.Top});
    }
  }
  forms::faults::Check(forms::faults::Point::WindowShowing);
  Ws().Windows.ShowWindow(Handle(), state);
}

void TCustomForm::Hide() {
  if (Handle()) Ws().Windows.HideWindow(Handle());
}

void TCustomForm::Close() {
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  if (OnClose) OnClose(this, action);
  if (action == caNone) return;
  if (Application->MainForm() == this) {
    // The main window stays on screen until the program ends.
    Application->Terminate();
  } else if (action == caHide) {
    Hide();
  } else {
    Release();
  }
}

void TCustomForm::Release() {
  // Named by id, not by pointer: a request for a form already gone finds nothing, even if a
  // new form has since been made at the same address.
  const std::uint64_t id = Id();
  forms::Post([id] {
    TCustomForm* form = Registry().Find(id);
    if (!form) return;
    if (form->FProtectors > 0)
      form->FReleaseWaiting = true;  // its last protector asks again
    else
      form->Free();
  });
}

TCustomForm::Protector::~Protector() {
  if (--FForm.FProtectors > 0 || !FForm.FReleaseWaiting) return;
  FForm.FReleaseWaiting = false;
  forms::Dispatch([this] { FForm.Release(); });
}

std::vector<TWinControl*> TCustomForm::TabList() const {
  std::vector<TWinControl*> list;
  for (TWinControl* c : Controls())
    if (c->TabStop && c->Handle()) list.push_back(c);
  std::stable_sort(list.begin(), list.end(), [](const TWinControl* a, const TWinControl* b) {
    return a->TabOrder < b->TabOrder;
  });
  return list;
}

void TCustomForm::SelectNext(TWinControl* current, bool forward) {
  const std::vector<TWinControl*> list = TabList();
  if (list.empty()) return;
  const auto it = std::find(list.begin(), list.end(), current);
  const int n = static_cast<int>(list.size());
  int index = it == list.end() ? (forward ? -1 : 0) : static_cast<int>(it - list.begin());
  index = ((forward ? index + 1 : index - 1) % n + n) % n;
  FActiveControl = list[static_cast<size_t>(index)];
  FActiveControl->SetFocus();
}

void TCustomForm::Activated() {
  Registry().Active = this;
  TWinControl* target = FActiveControl;
  if (!target) {
    const std::vector<TWinControl*> list = TabList();
    if (list.empty()) return;
    target = list.front();
  }
  if (!FActivatedBefore) target->FocusedFirstTime();
  FActivatedBefore = true;
  FActiveControl = target;
  target->SetFocus();
}

void TCustomForm::FocusMovedTo(TWinControl* control) {
  if (control && control != this) FActiveControl = control;
}

void TCustomForm::ClientResized(int height) { AlignControls(height); }

namespace forms {

std::vector<TCustomForm*> LiveForms() {
  std::vector<TCustomForm*> forms;
  for (const auto& entry : Registry().Forms) forms.push_back(entry.second);
  return forms;
}

TCustomForm* FindForm(std::uint64_t id) { return Registry().Find(id); }

TCustomForm* ActiveForm() { return Registry().Active; }

}  // namespace forms
