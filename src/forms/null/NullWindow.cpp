// Forms and controls as records: placed, shown, activated and focused as the core asks.
#include "Controls.h"
#include "NullUser.h"

#include <vector>

namespace forms::null {

namespace {

// Forms and controls are records in the shared screen, reached by handle through Find. Apart from
// DestroyHandle, which ignores a handle whose record is gone, the methods taking a handle
// dereference the result, so they need a live one. Showing a window queues its activation event as
// a task, while setting focus raises its event at once.
class NullWindows final : public ws::Windows {
public:
  bool MakesWindowAtConstruction() override { return !TheScreen().WindowsMadeWhenShown; }

  Handle CreateForm(TWinControl* control, Handle ownerWindow) override {
    Window& window = Add(control, ownerWindow);
    window.Bounds = Bounds(100, 100, 320, 240);
    return HandleOf(window);
  }

  void DestroyHandle(Handle handle) override {
    Screen& screen = TheScreen();
    const Window* window = Find(handle);
    if (!window) return;
    // Copied because Erase frees the record that window points to.
    const std::uint64_t id = window->Id;
    Erase(screen, id);
    // The focus may have been on a control erased along with its window, so the record is looked
    // up rather than compared with id.
    if (!screen.Windows.contains(screen.Focused)) screen.Focused = 0;
    if (screen.Active == id) screen.Active = 0;
  }

  // The window and the controls inside it, at any depth; owned windows stay.
  static void Erase(Screen& screen, std::uint64_t id) {
    // Ids are gathered first, since the recursive calls erase from the map being walked.
    std::vector<std::uint64_t> inside;
    for (const auto& [childId, child] : screen.Windows)
      if (child->Parent == id && child->Kind) inside.push_back(childId);
    for (const std::uint64_t childId : inside) Erase(screen, childId);
    screen.Windows.erase(id);
  }

  void SetBounds(Handle control, const TRect& bounds) override { Find(control)->Bounds = bounds; }
  TRect GetBounds(Handle handle) override { return Find(handle)->Bounds; }

  void ResizeClient(Handle window, int width, int height) override {
    TRect& r = Find(window)->Bounds;
    r = Bounds(r.Left, r.Top, width, height);
  }

  TRect GetFrameBounds(Handle window) override {
    const TRect& r = Find(window)->Bounds;
    // A client area at (100, 100) sized 320 by 240 gives a frame from (96, 72) to (424, 344).
    return {r.Left - kBorder, r.Top - kBorder - kCaption, r.Right + kBorder, r.Bottom + kBorder};
  }

  void MoveFrameTo(Handle window, TPoint p) override {
    TRect& r = Find(window)->Bounds;
    // The inverse of GetFrameBounds: a frame moved to (0, 0) puts the client area at (4, 28), its
    // size unchanged.
    r = Bounds(p.X + kBorder, p.Y + kBorder + kCaption, r.Width(), r.Height());
  }

  void SetColor(Handle handle, SystemColor color) override { Find(handle)->Color = color; }

  void ShowWindow(Handle handle, ShowState state) override {
    Window& window = *Find(handle);
    window.Visible = true;
    window.Maximized = state == ShowState::Maximized;
    if (state == ShowState::MinimizedNoActivate) return;
    // The window system activates a window shown, and says so once the program listens again.
    const std::uint64_t id = window.Id;
    TheScreen().Active = id;
    // The task keeps the id, not the record, because the window may be destroyed or lose
    // activation before it runs; either way no event is raised.
    TheScreen().Tasks.push_back([id] {
      if (Window* shown = Find(reinterpret_cast<Handle>(static_cast<std::uintptr_t>(id))))
        if (TheScreen().Active == id) events::Activated(shown->Control);
    });
  }

  void HideWindow(Handle window) override {
    Find(window)->Visible = false;
    if (TheScreen().Active == Find(window)->Id) TheScreen().Active = 0;
  }

  void ActivateWindow(Handle window) override { TheScreen().Active = Find(window)->Id; }

  void SetFocus(Handle control) override {
    Window& window = *Find(control);
    // Recorded before the event, so a handler already finds the new focus.
    TheScreen().Focused = window.Id;
    events::FocusIn(window.Control);
  }
};

}  // namespace

ws::Windows& WindowsPart() {
  static NullWindows part;
  return part;
}

}  // namespace forms::null
