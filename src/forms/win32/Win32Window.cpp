// Forms: the window class and its window procedure, the controls' subclass procedure that
// passes their keys and focus to the core, and forms made, placed, shown and taken down.
#include "Win32WidgetSet.h"

#include <unordered_map>
#include <vector>

#include "Dispatch.h"
#include "WidgetSetEvents.h"

namespace forms::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"OrvexForm";
constexpr UINT kRaiseOwned = WM_APP + 2;
constexpr UINT kOwnedBackInFront = WM_APP + 3;

// What the backend keeps for each window and control it made: the core object, the system
// colour a form paints its background in, and a control's own window procedure, which its
// messages go on to. Kept in the process rather than as window properties or through the
// common controls' subclassing, which keep theirs in the system's window properties: every
// message reads it, and under Wine each property lookup is a request to the Wine server.
struct Native {
  TWinControl* Control = nullptr;
  int Color = 0;
  WNDPROC Proc = nullptr;
  int Owned = 0;  // the forms a form owns
};
std::unordered_map<HWND, Native> gNatives;

Native* NativeOf(HWND window) {
  const auto found = gNatives.find(window);
  return found == gNatives.end() ? nullptr : &found->second;
}

// Set when the core took a key down, so the character the key then produces is dropped too
// (Tab must not reach the memo as a tab character once the focus has moved on).
bool gDropNextChar = false;

bool IsTopLevel(HWND window) { return (GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0; }

// A window's owned windows stand in front of it, in their own order, however it comes
// forward. Windows keeps them there by itself. Wine does so only for owned pop-up windows, and
// its X driver moreover raises a window that the X server shows in front (when the X server
// exposes it) with no message to anyone: Wine raises an activated window's X window above its
// owned ones, and shortly after the activation the window itself comes up in front of them.
// So the order is put right here whenever a form that owns windows changes its place in the
// order, and after each activation of one, when every owned window is raised again on the X
// server too (a move to the top reaches the X server only where the order changes, so each is
// first put at the bottom): the X server then exposes the owned windows after the owner, and
// Wine raises them after it. Where no owned window is behind, as always on Windows, a change of
// place moves nothing.
//
// Only the owned windows are moved, never the owner itself, whose move is under way or done:
// under Wine every SetWindowPos sends the window's position to the X server, even one that
// changes only the order, and right after a window manager restores a window Wine holds a
// position it read in the middle of the window manager's animation. Sent back then, that
// position would move the restored main window off the screen.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

enum class Raise { IfBehind, Always };

void KeepOwnedWindowsInFront(HWND window, Raise raise) {
  const Native* native = NativeOf(window);
  if (!native || native->Owned == 0) return;
  // The top-level windows from the top down, in one request to the system rather than one per
  // window: with a thousand windows open, a walk window by window on every activation made
  // opening a window cost in proportion to the windows open.
  std::vector<HWND> order;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&order));
  std::vector<HWND> owned;  // topmost first
  bool ownerPassed = false, oneBehind = false;
  for (HWND w : order) {
    if (w == window) {
      ownerPassed = true;
    } else if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == window) {
      owned.push_back(w);
      oneBehind = oneBehind || ownerPassed;
    }
  }
  if (raise == Raise::IfBehind && !oneBehind) return;
  constexpr UINT kOnlyOrder = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
    if (raise == Raise::Always) SetWindowPos(*it, HWND_BOTTOM, 0, 0, 0, 0, kOnlyOrder);
    SetWindowPos(*it, HWND_TOP, 0, 0, 0, 0, kOnlyOrder);
  }
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWinControl* control = ControlOf(window);
  switch (message) {
    case kRaiseOwned:
      // While it is still in front: active itself, or one of its owned windows is (as when
      // its click opened one).
      if (GetActiveWindow() == window || GetWindow(GetActiveWindow(), GW_OWNER) == window)
        KeepOwnedWindowsInFront(window, Raise::Always);
      return 0;
    case kOwnedBackInFront:
      // Only while the form itself is still the active window: a click that moved the focus
      // may have opened a box since, which is then not to be disturbed as it comes up.
      if (GetActiveWindow() == window) KeepOwnedWindowsInFront(window, Raise::Always);
      return 0;
    case WM_CLOSE:
      // The core decides what closing means; the window must not destroy itself.
      events::CloseRequest(control);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        PostMessageW(window, kRaiseOwned, 0, 0);
        events::Activated(control);
        return 0;  // the core puts the focus where it belongs
      }
      break;
    case WM_WINDOWPOSCHANGED:
      if (!(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER))
        KeepOwnedWindowsInFront(window, Raise::IfBehind);
      break;  // on to the system, which reports the move and the size
    case WM_SETFOCUS:
      // The bare window got the focus, as after being restored: hand it on to a control.
      events::Activated(control);
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && lParam)
        events::Click(ControlOf(reinterpret_cast<HWND>(lParam)));
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) events::ClientResized(control, LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_DPICHANGED: {
      // The core rescales the client area and the controls from the size it had; the window
      // then goes where the system suggests, so it stays on the monitor it moved to.
      events::DpiChanged(control, HIWORD(wParam));
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(window, &r);
      const Native* native = NativeOf(window);
      const int color = native ? native->Color : 0;
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(color ? color : COLOR_BTNFACE));
      return 1;
    }
    case WM_CTLCOLOREDIT: {
      // The memo's text in the system's colours, on the background the memo was given.
      const LRESULT brush = DefWindowProcW(window, message, wParam, lParam);
      const Native* memo = NativeOf(reinterpret_cast<HWND>(lParam));
      if (!memo || !memo->Color) return brush;
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(memo->Color));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(memo->Color));
    }
    case WM_NCDESTROY: gNatives.erase(window); break;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Win32WidgetSet& ws = Win32WidgetSet::Instance();
  if (ws.HasPendingMemoText()) {
    // Whatever reaches a memo sees the lines added to it so far; a memo going away takes
    // its waiting lines with it.
    if (message == WM_DESTROY || message == WM_NCDESTROY)
      ws.DropMemoText(window);
    else
      Dispatch([&ws, window] { ws.FlushMemo(window); });
  }
  const Native* native = NativeOf(window);
  if (!native) return DefWindowProcW(window, message, wParam, lParam);
  TWinControl* control = native->Control;
  const WNDPROC proc = native->Proc;
  switch (message) {
    case WM_KEYDOWN:
      gDropNextChar = events::KeyDown(control, ToKey(wParam), CurrentShift(), (lParam >> 30) & 1);
      if (gDropNextChar) return 0;
      break;
    case WM_CHAR:
      if (gDropNextChar) {
        gDropNextChar = false;
        return 0;
      }
      break;
    case WM_KEYUP:
      if (events::KeyUp(control, ToKey(wParam), CurrentShift())) return 0;
      break;
    case WM_SETFOCUS:
      events::FocusIn(control);
      // In Wine's virtual desktop a focus moving inside a form raises the form above the
      // windows it owns, shortly after the move: they are raised again, as after an
      // activation. (A focus that comes from another window comes with an activation.)
      if (const HWND form = GetAncestor(window, GA_ROOT);
          form && IsChild(form, reinterpret_cast<HWND>(wParam)) && NativeOf(form) &&
          NativeOf(form)->Owned > 0)
        PostMessageW(form, kOwnedBackInFront, 0, 0);
      break;
    case WM_NCDESTROY:  // destroyed alone or with its window
      ws.ForgetAnnotations(window);
      ws.ForgetFont(window);
      gNatives.erase(window);
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
      break;
    default: break;
  }
  return CallWindowProcW(proc, window, message, wParam, lParam);
}

}  // namespace

Key ToKey(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_TAB: return Key::Tab;
    case VK_RETURN: return Key::Enter;
    case VK_SPACE: return Key::Space;
    case VK_ESCAPE: return Key::Escape;
    case VK_LEFT: return Key::Left;
    case VK_RIGHT: return Key::Right;
    case VK_UP: return Key::Up;
    case VK_DOWN: return Key::Down;
    case 'C': return Key::C;
    default: return Key::Other;
  }
}

ShiftState CurrentShift() {
  return {GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_MENU) < 0};
}

TWinControl* ControlOf(HWND window) {
  const Native* native = NativeOf(window);
  return native ? native->Control : nullptr;
}

void Win32WidgetSet::Watch(HWND window, TWinControl* control) {
  Native& native = gNatives[window];
  native.Control = control;
  native.Proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ControlProc)));
}

void Win32WidgetSet::RegisterFormClass(HINSTANCE instance) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof(form);
  form.style = CS_HREDRAW | CS_VREDRAW;
  form.lpfnWndProc = FormProc;
  form.hInstance = instance;
  form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The program's icon, for the title bar (small) and the taskbar and Alt+Tab (big).
  form.hIcon =
      static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  form.lpszClassName = kFormClass;
  if (!RegisterClassExW(&form)) RaiseLastOSError();
}

void Win32WidgetSet::UnregisterFormClass(HINSTANCE instance) {
  UnregisterClassW(kFormClass, instance);
}

namespace {

class Win32Windows final : public ws::Windows {
public:
  bool MakesWindowAtConstruction() override { return Api().DpiPerMonitor; }

  Handle CreateForm(TWinControl* control, Handle ownerWindow) override {
    // An owned window has no taskbar button of its own and stays in front of its owner.
    const HWND window =
        CreateWindowExW(0, kFormClass, L"", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, HwndOf(ownerWindow), nullptr,
                        GetModuleHandleW(nullptr), nullptr);
    if (!window) RaiseLastOSError();
    // An owned window is made a pop-up window once the system has given it its default place
    // and size (which a window created as a pop-up does not get), with the same frame: caption,
    // icon, system menu, sizing border, minimise and maximise boxes. Windows shows and treats it
    // the same; under Wine with an X window manager it is the difference between a dialog and a
    // normal window, and a window manager such as openbox activates a new window that has no
    // taskbar entry only when it is a dialog. A normal one would get the keyboard from Wine but
    // stay inactive for the window manager, whose Alt+F4 would then close the main window.
    if (ownerWindow) {
      SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | WS_POPUP);
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    gNatives[window].Control = control;
    if (Native* owner = NativeOf(HwndOf(ownerWindow))) ++owner->Owned;
    return HandleOf(window);
  }

  void DestroyHandle(Handle handle) override {
    const HWND window = HwndOf(handle);
    // Nothing the window reports while it goes may reach its half-destroyed object.
    if (Native* native = NativeOf(window)) native->Control = nullptr;
    if (Native* owner = NativeOf(GetWindow(window, GW_OWNER))) --owner->Owned;
    Backend().ForgetAnnotations(window);
    Backend().ForgetFont(window);
    DestroyWindow(window);
  }

  void SetBounds(Handle control, const TRect& r) override {
    const HWND window = HwndOf(control);
    if (IsTopLevel(window)) {
      const TRect client = GetBounds(control);
      const TRect frame = GetFrameBounds(control);
      MoveWindow(window, r.Left - (client.Left - frame.Left), r.Top - (client.Top - frame.Top),
                 r.Width() + frame.Width() - client.Width(),
                 r.Height() + frame.Height() - client.Height(), TRUE);
      return;
    }
    MoveWindow(window, r.Left, r.Top, r.Width(), r.Height(), TRUE);
  }

  TRect GetBounds(Handle handle) override {
    const HWND window = HwndOf(handle);
    RECT r;
    if (IsTopLevel(window)) {
      GetClientRect(window, &r);
      MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    } else {
      GetWindowRect(window, &r);
      MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    }
    return ToTRect(r);
  }

  void ResizeClient(Handle handle, int width, int height) override {
    const HWND window = HwndOf(handle);
    RECT r{0, 0, width, height};
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const auto dpi = static_cast<UINT>(MonitorsPart().DpiOf(handle));
    if (Api().AdjustWindowRectExForDpi)
      Api().AdjustWindowRectExForDpi(&r, style, FALSE, exStyle, dpi);
    else
      AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int frameWidth = r.right - r.left, frameHeight = r.bottom - r.top;
    // A window not shown yet is sized quietly, without WM_WINDOWPOSCHANGING and without
    // drawing: a new window is sized to its form before it is ever shown, and under Wine the
    // size check that message makes asks the display configuration again and again. The check
    // would change nothing where the frame lies between the least and the most a user can drag
    // a window to; any other size goes through it.
    const auto metric = [dpi](int index) {
      return Api().GetSystemMetricsForDpi ? Api().GetSystemMetricsForDpi(index, dpi)
                                          : GetSystemMetrics(index);
    };
    const bool quiet = !IsWindowVisible(window) && frameWidth >= metric(SM_CXMINTRACK) &&
                       frameHeight >= metric(SM_CYMINTRACK) &&
                       frameWidth <= metric(SM_CXMAXTRACK) && frameHeight <= metric(SM_CYMAXTRACK);
    SetWindowPos(window, nullptr, 0, 0, frameWidth, frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                     (quiet ? SWP_NOSENDCHANGING | SWP_NOREDRAW : 0));
  }

  TRect GetFrameBounds(Handle window) override {
    RECT r;
    GetWindowRect(HwndOf(window), &r);
    return ToTRect(r);
  }

  void MoveFrameTo(Handle window, TPoint p) override {
    SetWindowPos(HwndOf(window), nullptr, p.X, p.Y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void SetColor(Handle handle, SystemColor color) override {
    // A form paints its background itself; a memo is given its background by its form as it
    // paints (WM_CTLCOLOREDIT). Buttons draw in the system's colours by themselves.
    const HWND window = HwndOf(handle);
    const int index = color == SystemColor::Window ? COLOR_WINDOW : COLOR_BTNFACE;
    if (Native* native = NativeOf(window)) native->Color = index;
    // A window not yet shown paints everything when it is.
    if (IsWindowVisible(window)) InvalidateRect(window, nullptr, TRUE);
  }

  void ShowWindow(Handle handle, ShowState state) override {
    const HWND window = HwndOf(handle);
    switch (state) {
      case ShowState::Normal:
        ::ShowWindow(window, IsIconic(window) ? SW_RESTORE : SW_SHOW);
        SetForegroundWindow(window);
        break;
      case ShowState::Maximized:
        ::ShowWindow(window, SW_SHOWMAXIMIZED);
        SetForegroundWindow(window);
        break;
      case ShowState::MinimizedNoActivate: ::ShowWindow(window, SW_SHOWMINNOACTIVE); break;
      case ShowState::SystemDefault:
        // Windows shows a program's first window as the program was started, whatever the
        // program asks in its first ShowWindow; Wine does not (it takes even SW_SHOWDEFAULT for
        // SW_SHOWNORMAL), so the request is passed on as it came. Brought to the front only
        // where it activated the window and left it on screen: activating a minimised window
        // again would have an X window manager restore it.
        ::ShowWindow(window, StartupShowCommand());
        if (GetActiveWindow() == window && IsWindowVisible(window) && !IsIconic(window))
          SetForegroundWindow(window);
        break;
    }
  }

  void HideWindow(Handle window) override { ::ShowWindow(HwndOf(window), SW_HIDE); }

  void ActivateWindow(Handle window) override { SetActiveWindow(HwndOf(window)); }

  void SetFocus(Handle control) override { ::SetFocus(HwndOf(control)); }
};

}  // namespace

ws::Windows& WindowsPart() {
  static Win32Windows part;
  return part;
}

}  // namespace forms::win32
