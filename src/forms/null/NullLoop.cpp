// Tasks posted to the loop, run in order; the loop ends when asked to or when nothing is left.
#include <cstdio>
#include <cstdlib>

#include "NullUser.h"

namespace forms::null {

namespace {

class NullLoop final : public ws::Loop {
public:
  void Initialize() override {}
  void Finalize() override {}

  void PostTask(std::function<void()> task) override {
    TheScreen().Tasks.push_back(std::move(task));
  }

  void RunLoop() override {
    Screen& screen = TheScreen();
    while (!screen.QuitAsked) {
      if (screen.Tasks.empty()) {
        // No user is there to do anything more: a loop waiting now would wait forever.
        std::fputs("The loop has nothing left to run and was not asked to end\n", stderr);
        std::abort();
      }
      auto task = std::move(screen.Tasks.front());
      screen.Tasks.pop_front();
      task();
    }
    screen.QuitAsked = false;
  }

  void QuitLoop() override { TheScreen().QuitAsked = true; }

  bool HandlePending() override {
    Screen& screen = TheScreen();
    for (size_t n = screen.Tasks.size(); n > 0 && !screen.Tasks.empty(); --n) {
      auto task = std::move(screen.Tasks.front());
      screen.Tasks.pop_front();
      task();
    }
    return !screen.QuitAsked;
  }
};

}  // namespace

ws::Loop& LoopPart() {
  static NullLoop part;
  return part;
}

}  // namespace forms::null
