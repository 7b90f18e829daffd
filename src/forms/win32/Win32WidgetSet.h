// The Windows API backend: windows are top-level HWNDs of one window class, each kind of
// control a window of its system class (Win32Controls.cpp), boxes task dialogs or message
// boxes. Everything the user does is passed to the core's events. What it answers with a
// constant is listed in README.md beside it.
//
// Its files, each the counterpart of the Qt backend's file of the same concern:
// Win32WidgetSet.cpp (the application), Win32Loop.cpp (tasks and the message loop),
// Win32Window.cpp (forms and their window procedures), Win32Controls.cpp (the
// controls), Win32Box.cpp (boxes and the clipboard), Win32Monitors.cpp (monitors and their DPI),
// Win32Fonts.cpp (faces and fonts), Win32Accessible.cpp (what a screen reader reads).
#pragma once

#include <windows.h>

#include <deque>
#include <map>
#include <set>
#include <utility>

#include "Rules.h"
#include "WidgetSet.h"
#include "WidgetSetEvents.h"

namespace forms::win32 {

inline HWND HwndOf(Handle h) { return reinterpret_cast<HWND>(h); }
inline Handle HandleOf(HWND w) { return reinterpret_cast<Handle>(w); }
inline TRect ToTRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
inline const wchar_t* WideOf(const String& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}
String TextOf(HWND window);
// The core's control behind a window of ours, or null.
TWinControl* ControlOf(HWND window);
// A key as the core knows it, from its virtual-key code, and the modifiers held now.
Key ToKey(WPARAM virtualKey);
ShiftState CurrentShift();
// Raises EOSError for the calling thread's last error.
[[noreturn]] void RaiseLastOSError();

// The show command the process was started with (STARTUPINFO.wShowWindow), or SW_SHOWNORMAL
// when it was given none.
int StartupShowCommand();

// Functions of newer systems, looked up at run time so the program still starts without them.
struct NewerApi {
  UINT(WINAPI* GetDpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* AdjustWindowRectExForDpi)(RECT*, DWORD, BOOL, DWORD, UINT) = nullptr;
  int(WINAPI* GetSystemMetricsForDpi)(int, UINT) = nullptr;
  HRESULT(WINAPI* GetDpiForMonitor)(HMONITOR, int, UINT*, UINT*) = nullptr;
  BOOL(WINAPI* IsAppThemed)() = nullptr;
  BOOL(WINAPI* IsThemeActive)() = nullptr;
  void* TaskDialogIndirect = nullptr;  // present only in version 6 common controls
  // Windows 8.1 or later, where a window has the DPI of its monitor: a form makes its window as
  // it is constructed, to learn that DPI; before 8.1 only as it is first shown.
  bool DpiPerMonitor = true;
  void Load();
};
const NewerApi& Api();

// What the backend's parts share: the task window and its queue, the memos' waiting lines, the
// fonts made and each control's, and the windows annotated for assistive technology.
class Win32WidgetSet {
public:
  // The one instance, which the parts share.
  static Win32WidgetSet& Instance();

  void Initialize();
  void Finalize();
  ShowState StartupShowState();

  // Runs the oldest posted task; called by the hidden message window.
  void RunNextTask();
  // Watches a window or control made here: keys, focus, and its core object.
  void Watch(HWND window, TWinControl* control);
  // Lines added to a memo wait here and go into its edit control as one edit, the first time
  // anything can see the memo: a message reaching it, a call of ours that reads or changes it,
  // or the loop's next turn. One edit per report keeps a report's cost in proportion to its
  // own lines, not to the lines the memo already holds times the lines added.
  bool HasPendingMemoText() const { return !FMemoPending.empty(); }
  void FlushMemo(HWND memo);
  void DropMemoText(HWND memo) { FMemoPending.erase(memo); }

  // Where a control's own face lacks characters of the text it shows and the embedded fallback
  // face has them, the control shows its text in the fallback face at the same size
  // (Win32Fonts.cpp). The text the program puts in a control is tallied as it goes in; a
  // text that replaces the whole starts the tally again.
  void ShowLegibly(HWND control, std::u16string_view text, bool replacesText);
  // The same for the text of an open box (message box or task dialog), before it is seen.
  void ShowBoxTextLegibly(HWND box);
  void ForgetFont(HWND control) { FControlFonts.erase(control); }

private:
  // What Initialize and Finalize set up and take down, each in the file of its concern.
  void CreateTaskWindow(HINSTANCE instance);     // Win32Loop.cpp
  void DestroyTaskWindow(HINSTANCE instance);    // Win32Loop.cpp
  void RegisterFormClass(HINSTANCE instance);    // Win32Window.cpp
  void UnregisterFormClass(HINSTANCE instance);  // Win32Window.cpp
  void AddFallbackFace();                        // Win32Fonts.cpp
  void ReleaseFonts();                           // Win32Fonts.cpp

public:
  // Shared by the parts, each in the file of its concern.
  // Takes back what was annotated on a window, before it is destroyed.
  void ForgetAnnotations(HWND window);  // Win32Accessible.cpp
  HFONT FontFor(const FontSpec& spec);  // Win32Fonts.cpp
  // For each UTF-16 unit of the text, whether the font's own face has a glyph for it (linked
  // faces left out, as the system answers).
  std::vector<bool> HasGlyphs(HFONT font, std::u16string_view text);  // Win32Fonts.cpp

  bool FInitialized = false;
  HWND FTaskWindow = nullptr;
  std::deque<std::function<void()>> FTasks;
  HANDLE FFallbackFont = nullptr;
  std::map<std::pair<String, int>, HFONT> FFonts;
  struct ControlFont {
    FontSpec Spec;  // the font the core gave the control
    GlyphTally Tally;
    bool Fallback = false;  // shown in the fallback face
  };
  std::map<HWND, ControlFont> FControlFonts;
  HDC FGlyphDC = nullptr;  // where fonts are asked for their glyphs
  std::map<HWND, String> FMemoPending;
  std::set<HWND> FAnnotated;  // windows with annotations for assistive technology
};

inline Win32WidgetSet& Backend() { return Win32WidgetSet::Instance(); }

// The parts of WidgetSet.h, each implemented in the file of its concern.
ws::Loop& LoopPart();                    // Win32Loop.cpp
ws::Windows& WindowsPart();              // Win32Window.cpp
ws::Controls& ControlsPart();            // Win32Controls.cpp
ws::Boxes& BoxesPart();                  // Win32Box.cpp
ws::Monitors& MonitorsPart();            // Win32Monitors.cpp
ws::Fonts& FontsPart();                  // Win32Fonts.cpp
ws::Accessibility& AccessibilityPart();  // Win32Accessible.cpp

}  // namespace forms::win32
