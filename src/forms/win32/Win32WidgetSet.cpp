// The application: the common controls, the window classes and the task window set up and
// taken down, the executable's name, the functions of newer systems.
#include "Win32WidgetSet.h"

#include <commctrl.h>

#include <string>

#include "Platform.h"
#include "SysUtils.h"

namespace forms {

WidgetSet& BackendWidgetSet() {
  static WidgetSet widgetSet{
      win32::LoopPart(),     win32::WindowsPart(), win32::ControlsPart(),     win32::BoxesPart(),
      win32::MonitorsPart(), win32::FontsPart(),   win32::AccessibilityPart()};
  return widgetSet;
}

namespace win32 {

namespace {

template <class F>
F Proc(HMODULE module, const char* name) {
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

// A library of the system, loaded from the system's folder alone. Loaded by its bare name, it
// would be looked for in the executable's folder and the working folder first (and, on
// systems that have no such library, along PATH): a file of that name planted in a download
// folder would run inside the program. Systems without the search flag (Vista and 7 before
// their 2011 update) refuse it; there the library is named by its full path in the system's
// folder, and libraries it needs are looked for beside it first.
HMODULE LoadSystemLibrary(const wchar_t* name) {
  if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;  // none in the system's folder
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  const std::wstring path = std::wstring(folder, length) + L"\\" + name;
  return LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace

void RaiseLastOSError() {
  const DWORD code = GetLastError();
  throw EOSError(code, platform::SystemErrorText(code));
}

void NewerApi::Load() {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  GetDpiForWindow = Proc<decltype(GetDpiForWindow)>(user32, "GetDpiForWindow");
  AdjustWindowRectExForDpi =
      Proc<decltype(AdjustWindowRectExForDpi)>(user32, "AdjustWindowRectExForDpi");
  GetSystemMetricsForDpi = Proc<decltype(GetSystemMetricsForDpi)>(user32, "GetSystemMetricsForDpi");
  GetDpiForMonitor =
      Proc<decltype(GetDpiForMonitor)>(LoadSystemLibrary(L"shcore.dll"), "GetDpiForMonitor");
  HMODULE uxtheme = LoadSystemLibrary(L"uxtheme.dll");
  IsAppThemed = Proc<decltype(IsAppThemed)>(uxtheme, "IsAppThemed");
  IsThemeActive = Proc<decltype(IsThemeActive)>(uxtheme, "IsThemeActive");
  TaskDialogIndirect = Proc<void*>(GetModuleHandleW(L"comctl32.dll"), "TaskDialogIndirect");
  // The system's version as the kernel records it (GetVersionEx and the version helpers answer
  // by what the executable's manifest names).
  using RtlGetVersionProc = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof(version);
  if (const auto get = Proc<RtlGetVersionProc>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
      get && get(&version) == 0)
    DpiPerMonitor =
        version.dwMajorVersion > 6 || (version.dwMajorVersion == 6 && version.dwMinorVersion >= 3);
}

const NewerApi& Api() {
  static const NewerApi api = [] {
    NewerApi a;
    a.Load();
    return a;
  }();
  return api;
}

Win32WidgetSet& Win32WidgetSet::Instance() {
  static Win32WidgetSet widgetSet;
  return widgetSet;
}

void Win32WidgetSet::Initialize() {
  if (FInitialized) return;
  // Libraries loaded by name from here on, by the program or by the system's libraries on its
  // behalf, come from the system's folder only (see LoadSystemLibrary). Vista and 7 have the
  // call only with their 2011 update.
  using SetDefaultDllDirectoriesProc = BOOL(WINAPI*)(DWORD);
  if (const auto setDefault = Proc<SetDefaultDllDirectoriesProc>(GetModuleHandleW(L"kernel32.dll"),
                                                                 "SetDefaultDllDirectories"))
    setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterFormClass(instance);
  CreateTaskWindow(instance);
  AddFallbackFace();
  FInitialized = true;
}

void Win32WidgetSet::Finalize() {
  if (!FInitialized) return;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  DestroyTaskWindow(instance);
  UnregisterFormClass(instance);
  ReleaseFonts();
  FInitialized = false;
}

int StartupShowCommand() {
  STARTUPINFOW info{};
  info.cb = sizeof(info);
  GetStartupInfoW(&info);
  return (info.dwFlags & STARTF_USESHOWWINDOW) ? info.wShowWindow : SW_SHOWNORMAL;
}

ShowState Win32WidgetSet::StartupShowState() {
  switch (StartupShowCommand()) {
    case SW_SHOWNORMAL: return ShowState::Normal;
    case SW_SHOWMAXIMIZED: return ShowState::Maximized;
    case SW_SHOWMINNOACTIVE: return ShowState::MinimizedNoActivate;
    // Any other request (minimised from `start /min`, say) is the system's to apply.
    default: return ShowState::SystemDefault;
  }
}

}  // namespace win32
}  // namespace forms
