// The records of the in-memory window system, the parts put together, and a user's actions.
#include "NullWidgetSet.h"

#include "NullUser.h"

#include "Controls.h"

namespace forms {

namespace null {
ws::Loop& LoopPart();
ws::Windows& WindowsPart();
ws::Controls& ControlsPart();
ws::Boxes& BoxesPart();
ws::Monitors& MonitorsPart();
}  // namespace null

WidgetSet& BackendWidgetSet() {
  // The base classes serve as they are, since their methods do nothing by default.
  static ws::Fonts fonts;
  static ws::Accessibility accessibility;
  static WidgetSet widgetSet{null::LoopPart(),  null::WindowsPart(),  null::ControlsPart(),
                             null::BoxesPart(), null::MonitorsPart(), fonts,
                             accessibility};
  return widgetSet;
}

namespace null {

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

// The map owns the record through a pointer, so the returned reference stays valid while others
// are added, until this record is erased.
Window& Add(TWinControl* control, Handle parent) {
  // Starts at 1 because 0 is the null handle. Ids are not reused, so the handle of an erased
  // record finds nothing.
  static std::uint64_t nextId = 1;
  auto window = std::make_unique<Window>();
  window->Id = nextId++;
  window->Control = control;
  if (const Window* p = Find(parent)) window->Parent = p->Id;
  Window& added = *window;
  TheScreen().Windows.emplace(added.Id, std::move(window));
  return added;
}

// A handle is an id cast to a pointer and must not be dereferenced; null or an unknown id gives
// nullptr.
Window* Find(Handle handle) {
  const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
  const auto it = TheScreen().Windows.find(id);
  return it == TheScreen().Windows.end() ? nullptr : it->second.get();
}

// The control must already have a live handle, as the result of Find is dereferenced unchecked.
Window& Of(const TWinControl* control) { return *Find(control->Handle()); }

Handle HandleOf(const Window& window) {
  return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(window.Id));
}

void Activate(TWinControl* form) {
  TheScreen().Active = Of(form).Id;
  events::Activated(form);
}

void Click(TWinControl* control) { events::Click(control); }

void Press(Key key, ShiftState shift) {
  TWinControl* control = FocusedControl();
  if (!control) return;
  events::KeyDown(control, key, shift, false);
  // The key going down may have moved the focus or removed the control, so the key comes up on
  // whatever has the focus now.
  if ((control = FocusedControl())) events::KeyUp(control, key, shift);
}

void CloseWindow(TWinControl* form) { events::CloseRequest(form); }

void RunUntilIdle() {
  Screen& screen = TheScreen();
  while (!screen.Tasks.empty()) {
    auto task = std::move(screen.Tasks.front());
    // Removed before it runs, since a task may post more or open a box that runs the same queue.
    // Unlike RunLoop, this ignores QuitAsked.
    screen.Tasks.pop_front();
    task();
  }
}

TWinControl* FocusedControl() {
  const auto it = TheScreen().Windows.find(TheScreen().Focused);
  return it == TheScreen().Windows.end() ? nullptr : it->second->Control;
}

}  // namespace null
}  // namespace forms
