// The window system's application and event loop, as the core asks for them.
#pragma once

#include <functional>

namespace forms {

// How a window is shown. SystemDefault is the state the window system gives a program's first
// window from the request the program was started with, where the program itself looks at no
// request other than maximised and minimised without activation.
enum class ShowState { Normal, Maximized, MinimizedNoActivate, SystemDefault };

namespace ws {

class Loop {
public:
  virtual ~Loop() = default;
  // Starts the window system; may be called again and does nothing then.
  virtual void Initialize() = 0;
  virtual void Finalize() = 0;
  // How the program was asked to show its first window; a system that passes no such request
  // to a program shows it normally.
  virtual ShowState StartupShowState() { return ShowState::Normal; }
  virtual void PostTask(std::function<void()> task) = 0;  // runs after the current event
  virtual void RunLoop() = 0;                             // until QuitLoop
  virtual void QuitLoop() = 0;
  // Handles every event and task pending now; false when the loop has been asked to quit.
  virtual bool HandlePending() = 0;
};

}  // namespace ws
}  // namespace forms
