// The controls inside a window, each kind as its system control class, and the texts of every
// window.
#include "Win32WidgetSet.h"

#include <commctrl.h>

#include "Dispatch.h"
#include "WidgetSetEvents.h"

namespace forms::win32 {

namespace {

HWND CreateChild(const wchar_t* windowClass, DWORD style, DWORD exStyle, Handle parent) {
  const HWND window =
      CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                      HwndOf(parent), nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window) RaiseLastOSError();
  return window;
}

}  // namespace

String TextOf(HWND window) {
  String text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, u'\0');
  const int length = GetWindowTextW(window, reinterpret_cast<wchar_t*>(text.data()),
                                    static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

void Win32WidgetSet::FlushMemo(HWND memo) {
  const auto pending = FMemoPending.find(memo);
  if (pending == FMemoPending.end()) return;
  const String text = std::move(pending->second);
  FMemoPending.erase(pending);
  ShowLegibly(memo, text, false);
  const auto end = static_cast<WPARAM>(GetWindowTextLengthW(memo));
  SendMessageW(memo, EM_SETSEL, end, static_cast<LPARAM>(end));
  // FALSE: appended lines are not the user's edits and stay out of the undo.
  SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WideOf(text)));
  SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

namespace {

class Win32Controls final : public ws::Controls {
public:
  // Every kind keeps its text as the window's text (an edit control keeps "\r\n" between lines,
  // as the core does), and every text is shown legibly alike.
  void SetText(Handle handle, const String& text) override {
    const HWND window = HwndOf(handle);
    Backend().DropMemoText(window);
    Backend().ShowLegibly(window, text, true);
    SetWindowTextW(window, WideOf(text));
  }

  String Text(Handle handle) override {
    Backend().FlushMemo(HwndOf(handle));
    return TextOf(HwndOf(handle));
  }

  Handle CreateControl(ControlKind kind, TWinControl* control, Handle parent) override {
    HWND window = nullptr;
    switch (kind) {
      case ControlKind::Memo:
        // Multi-line, Return inserts a line break, word wrap (no ES_AUTOHSCROLL), no scroll
        // bars, and the caret kept in view by scrolling vertically.
        window = CreateChild(L"EDIT",
                             WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_LEFT,
                             WS_EX_CLIENTEDGE, parent);
        // Zero asks for the largest limit the control allows.
        SendMessageW(window, EM_SETLIMITTEXT, 0, 0);
        break;
      case ControlKind::Button:
        window = CreateChild(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, parent);
        break;
    }
    Backend().Watch(window, control);
    return HandleOf(window);
  }

  String MemoTail(Handle handle) override {
    // Lines still waiting end the text; otherwise the edit control's own buffer is read in
    // place, which costs the same however much the memo holds.
    const HWND memo = HwndOf(handle);
    const auto pending = Backend().FMemoPending.find(memo);
    if (pending != Backend().FMemoPending.end() && pending->second.size() >= 2)
      return pending->second.substr(pending->second.size() - 2);
    Backend().FlushMemo(memo);  // a shorter remainder goes in first
    const auto length = static_cast<size_t>(GetWindowTextLengthW(memo));
    const size_t from = length > 2 ? length - 2 : 0;
    const auto buffer = reinterpret_cast<HLOCAL>(SendMessageW(memo, EM_GETHANDLE, 0, 0));
    const auto* text = buffer ? static_cast<const char16_t*>(LocalLock(buffer)) : nullptr;
    if (!text) return TextOf(memo).substr(from);
    String tail(text + from, length - from);
    LocalUnlock(buffer);
    return tail;
  }

  void MemoAppend(Handle handle, const String& text) override {
    const HWND memo = HwndOf(handle);
    const auto [pending, first] = Backend().FMemoPending.try_emplace(memo);
    pending->second += text;
    // The loop's next turn puts the lines in if nothing has done so by then. The task finds
    // the memo by its handle: if the memo has gone, nothing waits for it any more.
    if (first) forms::Post([memo] { Backend().FlushMemo(memo); });
  }

  void MemoSetCaret(Handle memo, int position) override {
    Backend().FlushMemo(HwndOf(memo));
    SendMessageW(HwndOf(memo), EM_SETSEL, static_cast<WPARAM>(position), position);
  }
};

}  // namespace

ws::Controls& ControlsPart() {
  static Win32Controls part;
  return part;
}

}  // namespace forms::win32
