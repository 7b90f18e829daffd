// Tasks posted to the message loop through a hidden message-only window, and the loop
// itself.
#include "Win32WidgetSet.h"

#include "Dispatch.h"

namespace forms::win32 {

namespace {

// Runs posted tasks from the message loop, oldest first. PostTask appends to the shared FTasks and
// posts one kRunTask, whose dispatch reaches TaskWindowProc and, through it, RunNextTask.
// CreateTaskWindow must come before the first post, which needs FTaskWindow.
constexpr wchar_t kTaskWindowClass[] = L"OrvexTasks";
constexpr UINT kRunTask = WM_APP + 1;

LRESULT CALLBACK TaskWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    Win32WidgetSet::Instance().RunNextTask();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void Win32WidgetSet::CreateTaskWindow(HINSTANCE instance) {
  WNDCLASSEXW tasks{};
  tasks.cbSize = sizeof(tasks);
  tasks.lpfnWndProc = TaskWindowProc;
  tasks.hInstance = instance;
  tasks.lpszClassName = kTaskWindowClass;
  if (!RegisterClassExW(&tasks)) RaiseLastOSError();
  // Because tasks arrive as a window's messages, they also run while a system modal loop, such as
  // a message box's, dispatches in place of RunLoop.
  FTaskWindow = CreateWindowExW(0, kTaskWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                instance, nullptr);
  if (!FTaskWindow) RaiseLastOSError();
}

void Win32WidgetSet::DestroyTaskWindow(HINSTANCE instance) {
  FTasks.clear();
  // The window goes first: a class with a window still open cannot be unregistered.
  DestroyWindow(FTaskWindow);
  FTaskWindow = nullptr;
  UnregisterClassW(kTaskWindowClass, instance);
}

void Win32WidgetSet::RunNextTask() {
  if (FTasks.empty()) return;
  // Taken off the queue before it runs, so if the task pumps messages itself, the next kRunTask
  // starts the following task, not this one again.
  std::function<void()> task = std::move(FTasks.front());
  FTasks.pop_front();
  task();
}

namespace {

class Win32Loop final : public ws::Loop {
public:
  void Initialize() override { Backend().Initialize(); }

  void Finalize() override { Backend().Finalize(); }

  ShowState StartupShowState() override { return Backend().StartupShowState(); }

  void PostTask(std::function<void()> task) override {
    Backend().FTasks.push_back(std::move(task));
    PostMessageW(Backend().FTaskWindow, kRunTask, 0, 0);
  }

  void RunLoop() override {
    MSG msg;
    // GetMessageW gives 0 for WM_QUIT and -1 on an error; either ends the loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }

  void QuitLoop() override { PostQuitMessage(0); }

  // Handles what is queued without waiting for more; false means a quit was met.
  bool HandlePending() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // left for the loop that waits
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return true;
  }
};

}  // namespace

ws::Loop& LoopPart() {
  static Win32Loop part;
  return part;
}

}  // namespace forms::win32
