#include "Forms.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "Dialogs.h"
#include "Dispatch.h"
#include "Faults.h"
#include "Platform.h"
#include "Rules.h"
#include "SysUtils.h"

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

// ---------------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
  // With the taskbar button on the main window, every other form has it as owner window: no
  // taskbar button of its own, always in front of it, hidden while it is minimised.
  TCustomForm* mainForm = Application->MainForm();
  const forms::Handle ownerWindow =
      Application->MainFormOnTaskBar && mainForm ? mainForm->Handle() : nullptr;
  forms::faults::Check(forms::faults::Point::WindowCreation);
  SetHandle(Ws().CreateForm(this, ownerWindow));
  FDpi = Ws().DpiOf(Handle());
  Ws().SetColor(Handle(), forms::SystemColor::BtnFace);
  Registry().Forms.emplace_back(Id(), this);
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

void TCustomForm::SetCaption(const String& caption) {
  FCaption = caption;
  Ws().SetWindowCaption(Handle(), caption);
}

void TCustomForm::SetClientSize(int width, int height) {
  Ws().ResizeClient(Handle(), Scale(width), Scale(height));
  AlignControls(Scale(height));
}

void TCustomForm::SetColor(TColor color) {
  Ws().SetColor(Handle(),
                color == clWindow ? forms::SystemColor::Window : forms::SystemColor::BtnFace);
}

int TCustomForm::Scale(int value) const {
  return forms::ScaleForDpi(value, FDpi, DesignedPixelsPerInch);
}

void TCustomForm::ApplyFont(TWinControl& control) {
  if (!control.Handle()) return;
  // A negative height is the character height; a positive one the cell height.
  const int height = Font.Height < 0 ? -Font.Height : Font.Height;
  Ws().SetFont(control.Handle(), {Font.Name, Scale(height),
                                  Font.Color == clWindowText ? forms::SystemColor::WindowText
                                                             : forms::SystemColor::Window});
}

void TCustomForm::ApplyScale() {
  ApplyFont(*this);
  for (TControl* c : Controls())
    if (auto* w = dynamic_cast<TWinControl*>(c)) ApplyFont(*w);
  const TRect client = Ws().GetBounds(Handle());
  AlignControls(client.Height());
}

void TCustomForm::DpiChanged(int dpi) {
  if (dpi <= 0 || dpi == FDpi) return;
  const TRect client = Ws().GetBounds(Handle());
  const int oldDpi = FDpi;
  FDpi = dpi;
  Ws().ResizeClient(Handle(), forms::ScaleForDpi(client.Width(), dpi, oldDpi),
                    forms::ScaleForDpi(client.Height(), dpi, oldDpi));
  ApplyScale();
}

void TCustomForm::Show() { ShowWithState(forms::ShowState::Normal); }

void TCustomForm::ShowWithState(forms::ShowState state) {
  // A window shown while the active window is on another monitor follows it there.
  TCustomForm* active = forms::ActiveForm();
  if (active && active != this) {
    const forms::MonitorInfo placed = Ws().MonitorOf(Handle());
    const forms::MonitorInfo target = Ws().MonitorOf(active->Handle());
    if (placed.Bounds != target.Bounds) {
      const TRect r =
          forms::PlaceOnMonitor(Ws().GetFrameBounds(Handle()), placed.Bounds, target.Bounds);
      Ws().MoveFrameTo(Handle(), {r.Left, r.Top});
    }
  }
  forms::faults::Check(forms::faults::Point::WindowShowing);
  Ws().ShowWindow(Handle(), state);
}

void TCustomForm::Hide() { Ws().HideWindow(Handle()); }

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
  } else if (action == caMinimize) {
    Ws().MinimizeWindow(Handle());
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
  for (TControl* c : Controls()) {
    auto* w = dynamic_cast<TWinControl*>(c);
    if (w && w->TabStop && w->Handle()) list.push_back(w);
  }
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

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr) {}

namespace {
[[noreturn]] void ReportFailureOutsideTheLoop();
}  // namespace

void TApplication::Initialize() {
  // From here until the loop runs, a failure that leaves the program's start is reported in a
  // box of its own.
  std::set_terminate(ReportFailureOutsideTheLoop);
  Ws();
  FTitle =
      forms::TitleFromFileName(forms::platform::ExecutableFileName(), forms::platform::LowerCase);
}

void TApplication::ShowMainForm() {
  if (FMainForm) FMainForm->ShowWithState(Ws().StartupShowState());
}

void TApplication::Run() {
  ShowMainForm();
  while (!FTerminated) Ws().RunLoop();
  // The end of the program: the windows go with their owner, without their close handlers.
  DestroyComponents();
  forms::StopWidgetSet();
}

void TApplication::Terminate() {
  forms::Post([this] {
    FTerminated = true;
    Ws().QuitLoop();
  });
}

void TApplication::ProcessMessages() {
  // What is pending now and what that in turn posts, as a loop run until idle would handle
  // it; a task that posts itself again each time ends it after a few rounds, not never.
  for (int round = 0; round < 3; ++round)
    if (!Ws().HandlePending()) return;
}

void TApplication::HandleException() {
  String message;
  try {
    throw;
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::bad_alloc&) {
    message = u"Out of memory";
  } catch (const std::exception& e) {
    message = forms::FromUtf8(e.what());
  } catch (...) {
    message = u"Unknown exception";
  }
  forms::ShowErrorBox(forms::ErrorBoxMessage(message));
}

TApplication* const Application = new TApplication;

namespace {

// What the run-time reports when a failure leaves the main program, which can only happen
// before the event loop runs (creating or first showing the main window): a box of its own,
// then exit code 1.
[[noreturn]] void ReportFailureOutsideTheLoop() {
  const std::exception_ptr failure = std::current_exception();
  if (!failure) std::abort();
  const void* site = forms::platform::ThrowSite();
  std::string className = "Exception";
  String message;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    className = e.ClassName();
    message = e.Message();
  } catch (const std::bad_alloc&) {
    className = "EOutOfMemory";
    message = u"Out of memory";
  } catch (const std::exception& e) {
    message = forms::FromUtf8(e.what());
  } catch (...) {
  }
  try {
    const forms::platform::ModuleInfo module = forms::platform::ModuleOf(site);
    forms::BoxSpec box;
    box.Caption = u"Application Error";
    box.Text = forms::StartupErrorText(className, module.FileName,
                                       reinterpret_cast<std::uintptr_t>(site) - module.Base,
                                       message, static_cast<int>(sizeof(void*) * 2));
    box.Icon = forms::BoxIcon::Error;
    box.Buttons = {u"OK"};
    const TRect workArea = forms::PrimaryMonitor(Ws().Monitors()).WorkArea;
    box.Place = [workArea](TSize size) { return forms::CentreIn(workArea, size); };
    Ws().ShowBox(box);
  } catch (...) {
    // Nothing is left to report with; the exit code still tells.
  }
  std::exit(1);
}

}  // namespace

TCustomForm* TControl::ParentForm() {
  TControl* c = this;
  while (c->Parent()) c = c->Parent();
  return dynamic_cast<TCustomForm*>(c);
}

namespace forms {

void HandleCurrentException() noexcept {
  try {
    Application->HandleException();
  } catch (...) {
    // Nothing is left to report a failure of the error box itself with.
  }
}

std::vector<TCustomForm*> LiveForms() {
  std::vector<TCustomForm*> forms;
  for (const auto& entry : Registry().Forms) forms.push_back(entry.second);
  return forms;
}

TCustomForm* FindForm(std::uint64_t id) { return Registry().Find(id); }

TCustomForm* ActiveForm() { return Registry().Active; }

}  // namespace forms
