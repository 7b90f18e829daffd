// Modal boxes as task dialogs where version 6 common controls draw with the system's visual
// style, as message boxes otherwise; placed as the core says. The keys pressed in either go to
// the core first, which copies the box on Ctrl+C in one layout whichever kind it is.
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Win32Testing.h"
#include "Win32WidgetSet.h"
#include "WidgetSetEvents.h"

#include <commctrl.h>

namespace forms::win32 {

namespace {

bool gVisualStylesWithdrawn = false;

constexpr int kFirstButtonId = 100;

void PlaceBox(HWND box, const BoxSpec& spec) {
  if (!spec.Place) return;
  RECT r;
  GetWindowRect(box, &r);
  const TPoint p = spec.Place({r.right - r.left, r.bottom - r.top});
  SetWindowPos(box, nullptr, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A box keeps the size it was laid out at. Under Wine with a window manager, the box's X window
// is configured several times before it is mapped (at its dialog template's size, then at its
// laid-out size, then in its place); when the machine is busy Wine can take in the X server's
// report of the first of those only after mapping, shrink the box to it, and pass that size on
// to the window manager as the box's fixed size: the box then stays a strip 110 by 2 pixels
// wide, its text and button out of sight. A change of the box's size that no change of DPI
// asked for is undone, a few times at most (a window manager that insists has its way).
constexpr UINT kRestoreLaidOutSize = WM_APP + 20;
constexpr int kMostSizeRepairs = 3;
struct LaidOut {
  SIZE Size{};
  WNDPROC Proc = nullptr;
  int Repairs = 0;
  bool DpiChanged = false;
};
std::unordered_map<HWND, LaidOut> gLaidOut;

LRESULT CALLBACK KeepLaidOutSize(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto found = gLaidOut.find(box);
  if (found == gLaidOut.end()) return DefWindowProcW(box, message, wParam, lParam);
  LaidOut& laidOut = found->second;
  const WNDPROC proc = laidOut.Proc;
  switch (message) {
    case WM_DPICHANGED: laidOut.DpiChanged = true; break;
    case WM_WINDOWPOSCHANGED:
      // Looked at once the change is through, with whatever else it brought.
      if (!(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOSIZE))
        PostMessageW(box, kRestoreLaidOutSize, 0, 0);
      break;
    case kRestoreLaidOutSize: {
      RECT r;
      if (!laidOut.DpiChanged && laidOut.Repairs < kMostSizeRepairs && GetWindowRect(box, &r) &&
          (r.right - r.left != laidOut.Size.cx || r.bottom - r.top != laidOut.Size.cy)) {
        ++laidOut.Repairs;
        SetWindowPos(box, nullptr, 0, 0, laidOut.Size.cx, laidOut.Size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_NCDESTROY:
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
      gLaidOut.erase(found);
      break;
    default: break;
  }
  return CallWindowProcW(proc, box, message, wParam, lParam);
}

// Called once the box is laid out, before it is shown.
void KeepTheLaidOutSize(HWND box) {
  RECT r;
  if (gLaidOut.count(box) || !GetWindowRect(box, &r)) return;
  LaidOut& laidOut = gLaidOut[box];
  laidOut.Size = {r.right - r.left, r.bottom - r.top};
  laidOut.Proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(KeepLaidOutSize)));
  if (!laidOut.Proc) gLaidOut.erase(box);
}

// Every other enabled window of the thread is disabled while the box is open, so the box is
// modal to the whole application and not only to its owner; they come back afterwards.
class DisabledWindows {
public:
  explicit DisabledWindows(HWND owner) : FOwner(owner) {
    EnumThreadWindows(GetCurrentThreadId(), Disable, reinterpret_cast<LPARAM>(this));
  }
  ~DisabledWindows() {
    for (HWND window : FWindows)
      if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  DisabledWindows(const DisabledWindows&) = delete;
  DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
  static BOOL CALLBACK Disable(HWND window, LPARAM self) {
    auto* that = reinterpret_cast<DisabledWindows*>(self);
    if (window != that->FOwner && ControlOf(window) && IsWindowVisible(window) &&
        IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      that->FWindows.push_back(window);
    }
    return TRUE;
  }

  HWND FOwner;
  std::vector<HWND> FWindows;
};

HRESULT CALLBACK TaskDialogCallback(HWND box, UINT notification, WPARAM, LPARAM, LONG_PTR spec) {
  if (notification == TDN_CREATED) {
    Win32WidgetSet::Instance().ShowBoxTextLegibly(box);
    PlaceBox(box, *reinterpret_cast<const BoxSpec*>(spec));
    KeepTheLaidOutSize(box);
  }
  return S_OK;
}

int ShowTaskDialog(const BoxSpec& spec) {
  std::vector<TASKDIALOG_BUTTON> buttons;
  for (size_t i = 0; i < spec.Buttons.size(); ++i)
    buttons.push_back({kFirstButtonId + static_cast<int>(i), WideOf(spec.Buttons[i])});
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof(config);
  config.hwndParent = HwndOf(spec.Owner);
  config.hInstance = GetModuleHandleW(nullptr);
  // Escape and the close box dismiss the box like its first button.
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = WideOf(spec.Caption);
  config.pszContent = WideOf(spec.Text);
  if (spec.Icon == BoxIcon::Error) config.pszMainIcon = TD_ERROR_ICON;
  config.cButtons = static_cast<UINT>(buttons.size());
  config.pButtons = buttons.data();
  config.nDefaultButton = kFirstButtonId;
  config.pfCallback = TaskDialogCallback;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(&spec);
  using TaskDialogIndirectProc = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  int pressed = 0;
  if (FAILED(reinterpret_cast<TaskDialogIndirectProc>(Api().TaskDialogIndirect)(&config, &pressed,
                                                                                nullptr, nullptr)))
    RaiseLastOSError();
  return pressed >= kFirstButtonId ? pressed - kFirstButtonId : 0;
}

// The message box is placed from a hook that sees it activate before it first paints.
thread_local const BoxSpec* gPlacing = nullptr;
thread_local HHOOK gPlaceHook = nullptr;

LRESULT CALLBACK PlaceHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && gPlacing) {
    Win32WidgetSet::Instance().ShowBoxTextLegibly(reinterpret_cast<HWND>(wParam));
    PlaceBox(reinterpret_cast<HWND>(wParam), *gPlacing);
    KeepTheLaidOutSize(reinterpret_cast<HWND>(wParam));
    gPlacing = nullptr;
  }
  return CallNextHookEx(gPlaceHook, code, wParam, lParam);
}

int ShowMessageBox(const BoxSpec& spec) {
  gPlacing = &spec;
  gPlaceHook = SetWindowsHookExW(WH_CBT, PlaceHook, nullptr, GetCurrentThreadId());
  const UINT icon = spec.Icon == BoxIcon::Error ? MB_ICONERROR : 0;
  // A classic message box has only the system's own buttons: OK is the one the core asks for.
  MessageBoxW(HwndOf(spec.Owner), WideOf(spec.Text), WideOf(spec.Caption),
              MB_OK | MB_APPLMODAL | icon);
  if (gPlaceHook) UnhookWindowsHookEx(gPlaceHook);
  gPlaceHook = nullptr;
  gPlacing = nullptr;
  return 0;
}

// Every message of a box's own loop passes this filter before the dialog handles it. A key the
// core takes is not handled further: a task dialog would copy itself in a layout of its own,
// and Wine's boxes copy nothing.
thread_local const BoxSpec* gKeysFor = nullptr;
thread_local bool gKeysForTaskDialog = false;
thread_local HHOOK gKeyHook = nullptr;

// Escape answers a task dialog as its first button. Windows' task dialog takes Escape as its
// close box when cancelling is allowed; Wine's takes it only where a button has the id
// IDCANCEL, which a box of its own buttons lacks. Clicked here, the box ends alike on both.
bool AnswerEscape(const MSG& msg) {
  if (!gKeysForTaskDialog || msg.wParam != VK_ESCAPE) return false;
  const ShiftState shift = CurrentShift();
  if (shift.Ctrl || shift.Alt) return false;
  SendMessageW(GetAncestor(msg.hwnd, GA_ROOT), TDM_CLICK_BUTTON, kFirstButtonId, 0);
  return true;
}

LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam) {
  const auto* msg = reinterpret_cast<const MSG*>(lParam);
  if (code >= 0 && gKeysFor && msg->message == WM_KEYDOWN &&
      (events::BoxKey(*gKeysFor, ToKey(msg->wParam), CurrentShift()) || AnswerEscape(*msg)))
    return TRUE;
  return CallNextHookEx(gKeyHook, code, wParam, lParam);
}

// Sends the keys of the box to the core while it is open; a box opened from within another
// takes them over until it closes.
class BoxKeys {
public:
  BoxKeys(const BoxSpec& spec, bool taskDialog)
      : FOuter(gKeysFor), FOuterTaskDialog(gKeysForTaskDialog) {
    gKeysFor = &spec;
    gKeysForTaskDialog = taskDialog;
    if (!gKeyHook) {
      gKeyHook = SetWindowsHookExW(WH_MSGFILTER, KeyFilter, nullptr, GetCurrentThreadId());
      FHooked = gKeyHook != nullptr;
    }
  }
  ~BoxKeys() {
    gKeysFor = FOuter;
    gKeysForTaskDialog = FOuterTaskDialog;
    if (FHooked) {
      UnhookWindowsHookEx(gKeyHook);
      gKeyHook = nullptr;
    }
  }
  BoxKeys(const BoxKeys&) = delete;
  BoxKeys& operator=(const BoxKeys&) = delete;

private:
  const BoxSpec* FOuter;
  bool FOuterTaskDialog;
  bool FHooked = false;
};

bool TaskDialogsDrawn() {
  const NewerApi& api = Api();
  return !gVisualStylesWithdrawn && api.TaskDialogIndirect && api.IsAppThemed &&
         api.IsThemeActive && api.IsAppThemed() && api.IsThemeActive();
}

}  // namespace

namespace {

class Win32Boxes final : public ws::Boxes {
public:
  int ShowBox(const BoxSpec& spec) override {
    const DisabledWindows disabled(HwndOf(spec.Owner));
    const bool taskDialog = TaskDialogsDrawn();
    const BoxKeys keys(spec, taskDialog);
    return taskDialog ? ShowTaskDialog(spec) : ShowMessageBox(spec);
  }

  void SetClipboardText(const String& text) override {
    if (!OpenClipboard(Backend().FTaskWindow)) return;
    EmptyClipboard();
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      memcpy(GlobalLock(memory), text.c_str(), bytes);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
  }
};

}  // namespace

void testing::WithdrawVisualStyles(bool withdrawn) { gVisualStylesWithdrawn = withdrawn; }

ws::Boxes& BoxesPart() {
  static Win32Boxes part;
  return part;
}

}  // namespace forms::win32
