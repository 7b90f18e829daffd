// The behaviour tests' driver over the Windows API backend: mouse and key messages into the
// real windows, in the order and with the key state the system gives them, on the GUI thread.
#include <windows.h>

#include <chrono>

#include <gtest/gtest.h>

#include "Driver.h"
#include "WindowTree.h"
#include "Faults.h"
#include "Win32Testing.h"
#include "Win32WidgetSet.h"

using forms::win32::ControlOf;
using forms::win32::HwndOf;

namespace driver {

namespace {

String TextOf(HWND window) { return forms::win32::TextOf(window); }

String ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return reinterpret_cast<const char16_t*>(name);
}

// Whether the system would deliver input to the window: it and every window it lies in are
// enabled (a modal box disables the others).
bool TakesInput(HWND window) {
  for (HWND w = window; w; w = GetAncestor(w, GA_PARENT)) {
    if (w == GetDesktopWindow()) break;
    if (!IsWindowEnabled(w) || !IsWindowVisible(w)) return false;
  }
  return true;
}

// A press and release of the left button in the middle of the window, as the system delivers
// them: an inactive window is activated by the press, a disabled one gets nothing.
void ClickWindow(HWND window) {
  if (!window || !TakesInput(window)) return;
  const HWND root = GetAncestor(window, GA_ROOT);
  if (GetActiveWindow() != root) SetActiveWindow(root);
  RECT r;
  GetClientRect(window, &r);
  const LPARAM at = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (IsWindow(window)) SendMessageW(window, WM_LBUTTONUP, 0, at);
}

// The keys a press is made of: its virtual key and the character it types, if any.
struct KeyStroke {
  WORD VirtualKey;
  wchar_t Char;
};

KeyStroke StrokeOf(forms::Key key) {
  switch (key) {
    case forms::Key::Tab: return {VK_TAB, L'\t'};
    case forms::Key::Enter: return {VK_RETURN, L'\r'};
    case forms::Key::Space: return {VK_SPACE, L' '};
    case forms::Key::Escape: return {VK_ESCAPE, 0x1B};
    case forms::Key::Left: return {VK_LEFT, 0};
    case forms::Key::Right: return {VK_RIGHT, 0};
    case forms::Key::Up: return {VK_UP, 0};
    case forms::Key::Down: return {VK_DOWN, 0};
    case forms::Key::C: return {'C', L'c'};
    case forms::Key::Other: break;
  }
  return {'A', L'a'};
}

// Holds the modifier keys down in the thread's key state for as long as it lives.
class HeldModifiers {
public:
  explicit HeldModifiers(forms::ShiftState shift) {
    GetKeyboardState(FSaved);
    BYTE state[256];
    GetKeyboardState(state);
    const auto hold = [&](bool down, int key, int left) {
      if (!down) return;
      state[key] = 0x80;
      state[left] = 0x80;
    };
    hold(shift.Shift, VK_SHIFT, VK_LSHIFT);
    hold(shift.Ctrl, VK_CONTROL, VK_LCONTROL);
    hold(shift.Alt, VK_MENU, VK_LMENU);
    SetKeyboardState(state);
  }
  ~HeldModifiers() { SetKeyboardState(FSaved); }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

private:
  BYTE FSaved[256];
};

// A control character for Ctrl with a letter, as the keyboard produces it.
wchar_t CharWith(wchar_t c, forms::ShiftState shift) {
  if (shift.Ctrl && c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + 1);
  if (shift.Shift && c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
  return c;
}

// Down, the character it types, up: down and the character to the focused window, up to the
// window focused by then (a key can move the focus), all handled before returning.
void Stroke(KeyStroke stroke, forms::ShiftState shift) {
  const HWND target = GetFocus();
  if (!target) return;
  const HeldModifiers held(shift);
  const LPARAM down = 1;
  const LPARAM up = 1 | (1 << 30) | (1u << 31);
  SendMessageW(target, WM_KEYDOWN, stroke.VirtualKey, down);
  if (stroke.Char && IsWindow(target) && !shift.Alt)
    SendMessageW(target, WM_CHAR, CharWith(stroke.Char, shift), down);
  if (const HWND focus = GetFocus()) SendMessageW(focus, WM_KEYUP, stroke.VirtualKey, up);
}

// Handles every message pending and what it posts in turn; boxes' own keys go through their
// dialog handling, as in their own loop.
void Pump(HWND dialog = nullptr) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (dialog && IsWindow(dialog) && IsDialogMessageW(dialog, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The system calls the enumeration callbacks below with its own calling convention (stdcall on
// 32 bits): each is declared CALLBACK, as the system declares it.

BOOL CALLBACK FindOpenBox(HWND w, LPARAM found) {
  if (IsWindowVisible(w) && IsWindowEnabled(w) && ClassOf(w) == u"#32770") {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

// The open box of this thread: a visible, enabled dialog (message box or task dialog).
HWND OpenBox() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindOpenBox, reinterpret_cast<LPARAM>(&found));
  return found;
}

using testing_support::Children;

bool IsPushButton(HWND w) {
  if (ClassOf(w) != u"Button") return false;
  const auto type = GetWindowLongPtrW(w, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

BOOL CALLBACK NoteEnabledForm(HWND w, LPARAM all) {
  if (ControlOf(w) && IsWindowVisible(w) && IsWindowEnabled(w))
    *reinterpret_cast<bool*>(all) = false;
  return TRUE;
}

// Every top-level window of the core's is disabled while the box is open.
bool OthersDisabled(HWND box) {
  bool all = true;
  EnumThreadWindows(GetCurrentThreadId(), NoteEnabledForm, reinterpret_cast<LPARAM>(&all));
  return all && IsWindowEnabled(box);
}

// A task dialog's procedure is the common controls' own; a message box's is the system's.
BoxStyle StyleOf(HWND box) {
  HMODULE module = nullptr;
  GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(GetWindowLongPtrW(box, DWLP_DLGPROC)), &module);
  return module && module == GetModuleHandleW(L"comctl32.dll") ? BoxStyle::Styled : BoxStyle::Plain;
}

BoxSeen Read(HWND box) {
  BoxSeen seen;
  seen.Style = StyleOf(box);
  seen.Caption = TextOf(box);
  const HICON errorIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_ERROR));
  for (HWND child : Children(box)) {
    if (!IsWindowVisible(child)) continue;
    if (IsPushButton(child)) {
      seen.Buttons.push_back(TextOf(child));
    } else if (ClassOf(child) == u"Static") {
      if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        if (icon) seen.Icon = icon == errorIcon ? Icon::Error : Icon::Other;
      } else if (const String text = TextOf(child); !text.empty()) {
        seen.Text = seen.Text.empty() ? text : seen.Text + u"\n" + text;
      }
    }
  }
  seen.Owner = dynamic_cast<TCustomForm*>(ControlOf(GetWindow(box, GW_OWNER)));
  seen.ApplicationModal = OthersDisabled(box);
  return seen;
}

// A key posted to the box's focused control, handled as the box's own loop handles it.
void PostKey(HWND box, WORD virtualKey) {
  const HWND target = GetFocus() ? GetFocus() : box;
  PostMessageW(target, WM_KEYDOWN, virtualKey, 1);
  PostMessageW(target, WM_KEYUP, virtualKey, 1 | (1 << 30) | (1u << 31));
}

void DismissBox(HWND box, Dismiss how) {
  switch (how) {
    case Dismiss::Ok:
      for (HWND child : Children(box))
        if (IsPushButton(child) && IsWindowVisible(child) && TextOf(child) == u"OK") {
          ClickWindow(child);
          return;
        }
      break;
    case Dismiss::Enter: PostKey(box, VK_RETURN); break;
    case Dismiss::Escape: PostKey(box, VK_ESCAPE); break;
    case Dismiss::CloseBox: PostMessageW(box, WM_SYSCOMMAND, SC_CLOSE, 0); break;
  }
}

// What WithBox is waiting for, seen from the timer that polls inside the box's own loop.
struct BoxWatch {
  Dismiss How;
  const std::function<void()>* WhileOpen;
  std::optional<BoxSeen> Seen;
  bool Busy = false;
  std::chrono::steady_clock::time_point Deadline;
  HWND Dismissed = nullptr;  // the box once dismissed, to close it if it stays
  bool GaveUp = false;
};
BoxWatch* gWatch = nullptr;

void CALLBACK PollForBox(HWND, UINT, UINT_PTR, DWORD) {
  if (!gWatch || gWatch->Busy || gWatch->GaveUp) return;
  const bool late = std::chrono::steady_clock::now() > gWatch->Deadline;
  if (gWatch->Seen) {
    // A box that stays open would hold the test in its loop: fail and close it.
    if (late && IsWindow(gWatch->Dismissed) && IsWindowVisible(gWatch->Dismissed)) {
      ADD_FAILURE() << "The box did not close when dismissed";
      EndDialog(gWatch->Dismissed, IDOK);
      gWatch->GaveUp = true;
    }
    return;
  }
  const HWND box = OpenBox();
  if (!box) {
    if (late) {
      ADD_FAILURE() << "No message box opened within " << kDeadline.count() << " s";
      gWatch->GaveUp = true;
    }
    return;
  }
  gWatch->Busy = true;
  gWatch->Seen = Read(box);
  if (*gWatch->WhileOpen) (*gWatch->WhileOpen)();
  if (IsWindow(box)) DismissBox(box, gWatch->How);
  gWatch->Dismissed = box;
  gWatch->Deadline = std::chrono::steady_clock::now() + kDeadline;
  gWatch->Busy = false;
}

}  // namespace

void Click(TWinControl* control) { ClickWindow(HwndOf(control->Handle())); }

void PressKey(forms::Key key, forms::ShiftState shift) { Stroke(StrokeOf(key), shift); }

void RequestClose(TCustomForm* form) {
  SendMessageW(HwndOf(form->Handle()), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void ProcessEvents() { Application->ProcessMessages(); }

bool WaitUntil(const std::function<bool()>& condition, std::string_view what) {
  // What a condition reads changes only as messages arrive: between checks, the thread sleeps
  // until a message comes or the deadline passes.
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    Application->ProcessMessages();
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left.count()), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  ADD_FAILURE() << "Timed out after " << kDeadline.count() << " s waiting for " << what;
  return false;
}

void Activate(TCustomForm* form) {
  const HWND window = HwndOf(form->Handle());
  SetForegroundWindow(window);
  SetActiveWindow(window);
  WaitUntil([window] { return GetActiveWindow() == window; },
            "the window " + forms::ToUtf8(form->Name()) + " to become active");
  ProcessEvents();
}

std::optional<BoxSeen> WithBox(const std::function<void()>& action, Dismiss how,
                               const std::function<void()>& whileOpen) {
  BoxWatch watch{.How = how,
                 .WhileOpen = &whileOpen,
                 .Seen = std::nullopt,
                 .Busy = false,
                 .Deadline = std::chrono::steady_clock::now() + kDeadline};
  BoxWatch* outer = gWatch;
  gWatch = &watch;
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, PollForBox);
  action();
  KillTimer(nullptr, timer);
  gWatch = outer;
  ProcessEvents();
  return watch.Seen;
}

std::vector<BoxStyle> BoxStyles() { return {BoxStyle::Styled, BoxStyle::Plain}; }

bool UseBoxStyle(BoxStyle style) {
  if (style == BoxStyle::OwnFrame) return false;  // the system draws every window's frame
  forms::win32::testing::WithdrawVisualStyles(style == BoxStyle::Plain);
  if (style == BoxStyle::Plain) return true;
  // Task dialogs are drawn where version 6 common controls are loaded and the system's visual
  // style is on, as the manifest and a default Wine prefix (the "Light" theme) have it.
  const HMODULE uxtheme = LoadLibraryW(L"uxtheme.dll");
  const auto active = uxtheme ? reinterpret_cast<BOOL(WINAPI*)()>(reinterpret_cast<void*>(
                                    GetProcAddress(uxtheme, "IsThemeActive")))
                              : nullptr;
  const HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  return active && active() && controls && GetProcAddress(controls, "TaskDialogIndirect");
}

std::optional<BoxSeen> ReadOpenBox() {
  if (const HWND box = OpenBox()) return Read(box);
  return std::nullopt;
}

TRect OpenBoxFrame() {
  RECT frame{};
  if (const HWND box = OpenBox()) GetWindowRect(box, &frame);
  return {frame.left, frame.top, frame.right, frame.bottom};
}

std::optional<bool> OpenBoxCanMinimiseOrMaximise() {
  const HWND box = OpenBox();
  if (!box) return std::nullopt;
  return (GetWindowLongW(box, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0;
}

String CopyOpenBox() {
  const HWND box = OpenBox();
  if (!box) return {};
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  {
    const HeldModifiers held({.Ctrl = true});
    const HWND target = GetFocus() ? GetFocus() : box;
    PostMessageW(target, WM_KEYDOWN, 'C', 1);
    PostMessageW(target, WM_KEYUP, 'C', 1 | (1 << 30) | (1u << 31));
    Pump(box);
  }
  String text;
  if (OpenClipboard(nullptr)) {
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const char16_t*>(GlobalLock(data))) {
        text = chars;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
  }
  return text;
}

TWinControl* FocusedControl() { return ControlOf(GetFocus()); }

TCustomForm* ActiveWindowForm() { return dynamic_cast<TCustomForm*>(ControlOf(GetActiveWindow())); }

bool IsOnScreen(TCustomForm* form) { return IsWindowVisible(HwndOf(form->Handle())); }

bool NativeExists(forms::Handle handle) { return IsWindow(HwndOf(handle)) != FALSE; }

std::optional<bool> InFrontOf(TCustomForm* front, TCustomForm* behind) {
  // The z-order from the top down: the first of the two met stands in front.
  const HWND f = HwndOf(front->Handle()), b = HwndOf(behind->Handle());
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == f) return true;
    if (w == b) return false;
  }
  return false;
}

TRect WorkAreaOf(TCustomForm* form) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(MonitorFromWindow(HwndOf(form->Handle()), MONITOR_DEFAULTTONEAREST), &info);
  const RECT& r = info.rcWork;
  return {r.left, r.top, r.right, r.bottom};
}

namespace {

// Called by the system for each monitor (stdcall on 32 bits): its work area, the primary first.
BOOL CALLBACK CollectWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  auto* found = reinterpret_cast<std::vector<TRect>*>(list);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoW(monitor, &info);
  const RECT& r = info.rcWork;
  const TRect area{r.left, r.top, r.right, r.bottom};
  if (info.dwFlags & MONITORINFOF_PRIMARY)
    found->insert(found->begin(), area);
  else
    found->push_back(area);
  return TRUE;
}

}  // namespace

std::vector<TRect> MonitorWorkAreas() {
  std::vector<TRect> areas;
  EnumDisplayMonitors(nullptr, nullptr, CollectWorkArea, reinterpret_cast<LPARAM>(&areas));
  return areas;
}

void MoveWindowTo(TCustomForm* form, TPoint topLeft) {
  const HWND window = HwndOf(form->Handle());
  SetWindowPos(window, nullptr, topLeft.X, topLeft.Y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  WaitUntil(
      [window, topLeft] {
        RECT r;
        return GetWindowRect(window, &r) && r.left == topLeft.X && r.top == topLeft.Y;
      },
      "the window " + forms::ToUtf8(form->Name()) + " to stand where it was moved");
}

namespace {

// The metrics of the font the control draws its text in, as the system matched it.
TEXTMETRICW MetricsOf(HWND window) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  const HDC dc = GetDC(window);
  const HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return metrics;
}

}  // namespace

int CharacterHeight(TWinControl* control) {
  const TEXTMETRICW metrics = MetricsOf(HwndOf(control->Handle()));
  return metrics.tmHeight - metrics.tmInternalLeading;
}

std::uint64_t ShownPixels(TWinControl* control) {
  // Copied from the screen, which sends the control nothing.
  RECT r;
  GetWindowRect(HwndOf(control->Handle()), &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  const HDC screen = GetDC(nullptr);
  const HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  std::uint64_t digest = 14695981039346656037ull;  // FNV-1a
  const auto* bytes = static_cast<const unsigned char*>(bits);
  for (size_t i = 0; bytes && i < static_cast<size_t>(width) * height * 4; ++i)
    digest = (digest ^ bytes[i]) * 1099511628211ull;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return digest;
}

std::pair<int, int> MemoSelection(TWinControl* memo) {
  DWORD start = 0, end = 0;
  SendMessageW(HwndOf(memo->Handle()), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  return {static_cast<int>(end), static_cast<int>(end - start)};
}

TPoint MemoCharacterAt(TWinControl* memo, int index) {
  // The client area is where the edit control shows its text. Asked for the position just
  // after the text, it answers nothing: the end is measured from the last character, one
  // average character width on.
  const HWND edit = HwndOf(memo->Handle());
  const int length = GetWindowTextLengthW(edit);
  const bool end = index >= length && length > 0;
  const LRESULT at =
      SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(end ? length - 1 : index), 0);
  TPoint p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  if (end) p.X += MetricsOf(edit).tmAveCharWidth;
  return p;
}

TSize MemoView(TWinControl* memo) {
  RECT r;
  GetClientRect(HwndOf(memo->Handle()), &r);
  return {r.right - r.left, r.bottom - r.top};
}

bool ShowsScrollBar(TWinControl* control) {
  // A window shows a scroll bar exactly while it has the style: showing or hiding one sets it.
  return (GetWindowLongPtrW(HwndOf(control->Handle()), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) != 0;
}

Border BorderOf(TWinControl* control) {
  const HWND window = HwndOf(control->Handle());
  const auto style = GetWindowLongPtrW(window, GWL_STYLE);
  const auto exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE)) return Border::Sunken;
  if ((exStyle & (WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME)) || (style & WS_DLGFRAME))
    return Border::Raised;
  return (style & WS_BORDER) ? Border::Flat : Border::None;
}

std::uint32_t ShownColourInCorner(TWinControl* control) {
  // Read from the screen, which sends the control nothing.
  const HWND window = HwndOf(control->Handle());
  RECT client;
  GetClientRect(window, &client);
  POINT at{client.right - 3, client.bottom - 3};
  ClientToScreen(window, &at);
  const HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, at.x, at.y);
  ReleaseDC(nullptr, screen);
  return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

std::uint32_t SystemColour(forms::SystemColor color) {
  const int index = color == forms::SystemColor::BtnFace ? COLOR_BTNFACE : COLOR_WINDOW;
  const COLORREF colour = GetSysColor(index);
  return (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

void TypeText(const String& text) {
  for (const char16_t c : text) {
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(c));
    const WORD key = scan == -1 ? 0 : LOBYTE(scan);
    Stroke({key, static_cast<wchar_t>(c)}, {.Shift = scan != -1 && (HIBYTE(scan) & 1)});
  }
}

void ClearFocusedMemo() {
  Stroke({'A', L'a'}, {.Ctrl = true});
  Stroke({VK_DELETE, 0}, {});
}

}  // namespace driver

namespace driver {

void Undo() { Stroke({'Z', L'z'}, {.Ctrl = true}); }

}  // namespace driver
