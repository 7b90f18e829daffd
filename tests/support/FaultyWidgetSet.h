// A widget set in front of the real backend that passes every call through, except that a test
// can make the next window construction or showing fail as the window system does.
#pragma once

#include <optional>

#include "Platform.h"
#include "SysUtils.h"
#include "WidgetSet.h"

namespace testing_support {

class FaultyWidgetSet final : public forms::WidgetSet {
public:
  using Handle = forms::Handle;
  using ShowState = forms::ShowState;
  using FontSpec = forms::FontSpec;
  using SystemColor = forms::SystemColor;
  using MonitorInfo = forms::MonitorInfo;
  using BoxSpec = forms::BoxSpec;

  // FInner is bound in the initializer, before the body installs this object, so the backend is
  // looked up while this object is not yet the replacement.
  FaultyWidgetSet() : FInner(forms::BackendWidgetSet()) { forms::ReplaceWidgetSet(this); }
  // The constructor handed out a raw pointer to this object; without this call it would dangle
  // once the object is gone.
  ~FaultyWidgetSet() override { forms::ReplaceWidgetSet(nullptr); }

  // The next window construction, or the next showing of a window, fails with this
  // system error code and the system's text for it.
  void FailNextCreation(unsigned code) { FCreationFault = code; }
  // Arming twice does not queue two failures: after FailNextShow(5) and FailNextShow(8), one
  // ShowWindow throws with code 8 and the next goes through.
  void FailNextShow(unsigned code) { FShowFault = code; }

  Handle CreateForm(TWinControl* control, Handle ownerWindow) override {
    // Throws before the backend is called, so a failed creation leaves no window behind to
    // destroy.
    Raise(FCreationFault);
    return FInner.CreateForm(control, ownerWindow);
  }
  void ShowWindow(Handle window, ShowState state) override {
    // An armed show fault waits for this call alone; HideWindow and MinimizeWindow neither trigger
    // it nor use it up.
    Raise(FShowFault);
    FInner.ShowWindow(window, state);
  }

  void Initialize() override { FInner.Initialize(); }
  void Finalize() override { FInner.Finalize(); }
  String ExecutableFileName() override { return FInner.ExecutableFileName(); }
  String LowerCase(const String& text) override { return FInner.LowerCase(text); }
  ShowState StartupShowState() override { return FInner.StartupShowState(); }
  void PostTask(std::function<void()> task) override { FInner.PostTask(std::move(task)); }
  void RunLoop() override { FInner.RunLoop(); }
  void QuitLoop() override { FInner.QuitLoop(); }
  void ProcessMessages() override { FInner.ProcessMessages(); }
  // Child controls are outside the creation fault: with one armed, CreateMemo and CreateButton
  // still reach the backend, and the fault stays for the next CreateForm.
  Handle CreateMemo(TWinControl* control, Handle parent) override {
    return FInner.CreateMemo(control, parent);
  }
  Handle CreateButton(TWinControl* control, Handle parent) override {
    return FInner.CreateButton(control, parent);
  }
  void DestroyHandle(Handle handle) override { FInner.DestroyHandle(handle); }
  void SetBounds(Handle control, const TRect& bounds) override {
    FInner.SetBounds(control, bounds);
  }
  TRect GetBounds(Handle handle) override { return FInner.GetBounds(handle); }
  void ResizeClient(Handle window, int width, int height) override {
    FInner.ResizeClient(window, width, height);
  }
  TRect GetFrameBounds(Handle window) override { return FInner.GetFrameBounds(window); }
  void MoveFrameTo(Handle window, TPoint topLeft) override { FInner.MoveFrameTo(window, topLeft); }
  void SetText(Handle handle, const String& text) override { FInner.SetText(handle, text); }
  String GetText(Handle handle) override { return FInner.GetText(handle); }
  void SetFont(Handle handle, const FontSpec& font) override { FInner.SetFont(handle, font); }
  void SetColor(Handle handle, SystemColor color) override { FInner.SetColor(handle, color); }
  void HideWindow(Handle window) override { FInner.HideWindow(window); }
  void MinimizeWindow(Handle window) override { FInner.MinimizeWindow(window); }
  bool IsVisible(Handle handle) override { return FInner.IsVisible(handle); }
  void ActivateWindow(Handle window) override { FInner.ActivateWindow(window); }
  Handle ActiveWindow() override { return FInner.ActiveWindow(); }
  void SetFocus(Handle control) override { FInner.SetFocus(control); }
  bool MemoEmptyOrEndsInLineBreak(Handle memo) override {
    return FInner.MemoEmptyOrEndsInLineBreak(memo);
  }
  void MemoAppend(Handle memo, const String& text) override { FInner.MemoAppend(memo, text); }
  void MemoSetCaret(Handle memo, int position) override { FInner.MemoSetCaret(memo, position); }
  std::vector<MonitorInfo> Monitors() override { return FInner.Monitors(); }
  MonitorInfo MonitorOf(Handle window) override { return FInner.MonitorOf(window); }
  int DpiOf(Handle window) override { return FInner.DpiOf(window); }
  int ShowBox(const BoxSpec& spec) override { return FInner.ShowBox(spec); }
  void SetClipboardText(const String& text) override { FInner.SetClipboardText(text); }

private:
  // Takes the fault by reference so that it can disarm the caller's own field. With code 8 armed,
  // the first call throws EOSError carrying 8 and the second finds the field empty and returns.
  static void Raise(std::optional<unsigned>& fault) {
    if (!fault) return;
    const unsigned code = *fault;
    // The code is copied out first because reset discards it, and reset comes before the throw
    // because nothing after a throw runs; otherwise every later call would fail too.
    fault.reset();
    throw EOSError(code, forms::platform::SystemErrorText(code));
  }

  // Held by reference and not owned, so the backend must outlive this object.
  forms::WidgetSet& FInner;
  // Empty means nothing is armed. Since the test is for presence and not for a nonzero value,
  // arming with code 0 still throws.
  std::optional<unsigned> FCreationFault;
  std::optional<unsigned> FShowFault;
};

}  // namespace testing_support
