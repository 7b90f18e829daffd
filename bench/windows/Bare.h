// Windows made with the Windows API alone: the floors Orvex's windows are measured against.
// Each is what a plain Windows program would make to show the same window: the window styles,
// class settings, icon, control styles, sizes and font the Windows backend gives Orvex's
// windows (src/forms/win32/), without the class library in between.
#pragma once

#include <windows.h>

#include <commctrl.h>

namespace bare {

constexpr wchar_t kFormClass[] = L"BareForm";
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// As Orvex's windows do, an activated window hands the focus to its first control (kept in
// the window's user data; a window without one keeps the focus itself).
inline LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
    if (const auto first = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      SetFocus(first);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The window class, with the program's icon for the title bar and the taskbar as Orvex's has,
// and the button face colour as its background.
inline void RegisterFormClass(WNDPROC proc = FormProc) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW form{};
  form.cbSize = sizeof(form);
  form.style = CS_HREDRAW | CS_VREDRAW;
  form.lpfnWndProc = proc;
  form.hInstance = instance;
  form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  form.hIcon =
      static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  form.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  form.lpszClassName = kFormClass;
  RegisterClassExW(&form);
}

// The face Orvex's form definitions ask for: Tahoma, 11 pixels character height (at 96 dpi,
// which is what Wine's desktop has).
inline HFONT Font() {
  static const HFONT font =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Tahoma");
  return font;
}

// A top-level window with the given client size, where the system places a new window.
inline HWND CreateForm(const wchar_t* caption, int clientWidth, int clientHeight, HWND owner,
                       int left = CW_USEDEFAULT, int top = CW_USEDEFAULT) {
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&r, kFormStyle, FALSE, 0);
  return CreateWindowExW(0, kFormClass, caption, kFormStyle, left, top, r.right - r.left,
                         r.bottom - r.top, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

inline HWND CreateChild(HWND parent, const wchar_t* windowClass, DWORD style, DWORD exStyle,
                        const wchar_t* text, int left, int top, int width, int height) {
  const HWND child =
      CreateWindowExW(exStyle, windowClass, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, left,
                      top, width, height, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), TRUE);
  // The first control made takes the focus when the window is activated.
  if (!GetWindowLongPtrW(parent, GWLP_USERDATA))
    SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(child));
  return child;
}

// Orvex's memo: a multi-line EDIT control that wraps words, takes Return, keeps the caret in
// view by scrolling vertically and holds as much as the control allows.
inline HWND CreateMemo(HWND parent, const wchar_t* text, int left, int top, int width, int height) {
  const HWND memo =
      CreateChild(parent, L"EDIT", ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_LEFT,
                  WS_EX_CLIENTEDGE, text, left, top, width, height);
  SendMessageW(memo, EM_SETLIMITTEXT, 0, 0);
  return memo;
}

inline HWND CreateButton(HWND parent, const wchar_t* caption, int left, int top, int width,
                         int height) {
  return CreateChild(parent, L"BUTTON", BS_PUSHBUTTON, 0, caption, left, top, width, height);
}

// Shown and brought to the front as Orvex shows a window.
inline void Show(HWND window) {
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
}

}  // namespace bare
