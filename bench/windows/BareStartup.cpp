// The floor for Orvex's start-up on Windows: the same main window (caption, client size, a
// memo and four buttons at Orvex's places and sizes, Orvex's face) made with the Windows API
// alone, without the class library. Like Orvex.exe it is a GUI program with the same manifest,
// version block and icon, shows its window, brings it to the front with the memo focused, and
// runs its message loop until the window is closed.
#include <windows.h>

#include <commctrl.h>

#include "Bare.h"

namespace {

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return bare::FormProc(window, message, wParam, lParam);
}

}  // namespace

int main() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  bare::RegisterFormClass(MainProc);
  const HWND window = bare::CreateForm(L"Form1", 447, 201, nullptr);
  bare::CreateMemo(window, L"Memo1", 0, 0, 281, 201);
  const struct {
    const wchar_t* caption;
    int left, top, width;
  } buttons[] = {{L"Button1", 320, 24, 89},
                 {L"Button2", 320, 64, 89},
                 {L"Button3", 320, 128, 89},
                 {L"Button4", 320, 159, 75}};
  for (const auto& b : buttons) bare::CreateButton(window, b.caption, b.left, b.top, b.width, 25);
  bare::Show(window);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
