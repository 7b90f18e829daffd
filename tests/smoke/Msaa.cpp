// What a screen reader reads of Orvex.exe through Microsoft Active Accessibility, one window
// at a time (each control's own accessible object): the windows named by their captions, the
// buttons named by their captions, the text area's text, Button4's box named by the program's
// title with its answer and an OK button. The buttons are pressed through their default
// action, as a screen reader's user does, and the road is the program's own: Button3, Button4
// says "真", the secondary window's Button1 closes it, Button4 says "假". Exit code 0 when all
// held.
//
// Wine's accessibility library gives every button the generic client role and no default
// action, and reads no annotated names; those checks are reported as skipped under Wine (and
// the buttons are then pressed with the message a click sends) and run on Windows.
#include <windows.h>
// The GUIDs oleacc.h declares are defined here.
#include <initguid.h>
#include <oleacc.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ProgramWindows.h"

namespace {

program::Program gProgram;

using program::Check;
using program::Child;
using program::Utf8;
using program::WaitFor;

bool UnderWine() {
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

void Skip(const char* what, const char* why) {
  std::printf("skipped: %s (%s)\n", what, why);
  std::fflush(stdout);
}

// What the accessible object of a window's client area says of itself.
struct Reading {
  std::wstring Name;
  long Role = 0;
  std::wstring Value;
};

std::wstring Take(BSTR text) {
  std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return taken;
}

IAccessible* AccessibleOf(HWND window) {
  IAccessible* accessible = nullptr;
  if (!window ||
      FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&accessible))))
    return nullptr;
  return accessible;
}

VARIANT Self() {
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

Reading Read(HWND window) {
  Reading reading;
  IAccessible* accessible = AccessibleOf(window);
  if (!accessible) return reading;
  BSTR text = nullptr;
  if (SUCCEEDED(accessible->get_accName(Self(), &text))) reading.Name = Take(text);
  text = nullptr;
  if (SUCCEEDED(accessible->get_accValue(Self(), &text))) reading.Value = Take(text);
  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(accessible->get_accRole(Self(), &role)) && role.vt == VT_I4)
    reading.Role = role.lVal;
  VariantClear(&role);
  accessible->Release();
  return reading;
}

// Checks, and says what was read when the check fails.
void CheckReading(bool condition, const char* what, const Reading& r) {
  if (!Check(condition, what))
    std::printf("  read: name \"%s\", role 0x%lx, value \"%s\"\n", Utf8(r.Name).c_str(), r.Role,
                Utf8(r.Value).c_str());
}

// Presses the button through its accessible object's default action; where the system's
// accessibility library has none for buttons (Wine), with the message a click sends.
void Press(HWND button, const char* what) {
  IAccessible* accessible = AccessibleOf(button);
  const HRESULT done = accessible ? accessible->accDoDefaultAction(Self()) : E_FAIL;
  if (accessible) accessible->Release();
  if (done == E_NOTIMPL && UnderWine()) {
    Skip(what, "Wine's accessibility library has no default action for buttons");
    PostMessageW(button, BM_CLICK, 0, 0);
    return;
  }
  Check(SUCCEEDED(done), what);
}

// Checks that each of the window's buttons is named by its caption and is a push button.
void CheckButtons(HWND window, const std::vector<std::wstring>& captions, const char* named,
                  const char* pushButtons) {
  bool allNamed = true, allPushButtons = true;
  for (const std::wstring& caption : captions) {
    const Reading r = Read(Child(window, caption));
    if (r.Name != caption) {
      allNamed = false;
      std::printf("  read: name \"%s\" for %s\n", Utf8(r.Name).c_str(), Utf8(caption).c_str());
    }
    allPushButtons = allPushButtons && r.Role == ROLE_SYSTEM_PUSHBUTTON;
  }
  Check(allNamed, named);
  if (!allPushButtons && UnderWine())
    Skip(pushButtons, "Wine's accessibility library gives buttons the generic client role");
  else
    Check(allPushButtons, pushButtons);
}

// Presses Button4 and reads the box it opens: its name, its answer, its OK button; then
// presses OK. Gives the answer the box read as.
std::wstring Button4Says(HWND form1) {
  Press(Child(form1, L"Button4"), "Button4 pressed through its default action");
  HWND box = nullptr, ok = nullptr;
  if (!WaitFor([&] { return (box = gProgram.OpenBox()) != nullptr; }, "Button4's box to open") ||
      !WaitFor([&] { return (ok = Child(box, L"OK")) != nullptr; }, "the box's OK button"))
    return L"(no box)";
  CheckReading(Read(box).Name == L"Orvex", "the box is named \"Orvex\"", Read(box));
  std::wstring answer;
  for (HWND child : program::Children(box)) {
    const std::wstring name = Read(child).Name;
    if (name == L"\u771F" || name == L"\u5047") answer = name;
  }
  CheckButtons(box, {L"OK"}, "the box's OK button is named \"OK\"",
               "the box's OK button is a push button");
  Press(ok, "OK pressed through its default action");
  WaitFor([] { return gProgram.OpenBox() == nullptr; }, "the box to close on OK");
  return answer;
}

// Whether this system reads accessible names annotated on a window, as the program names its
// text area: tried on a window of this test's own. Wine takes no annotations.
bool ReadsAnnotations() {
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IAccPropServices, reinterpret_cast<void**>(&services))))
    return false;
  const HWND window = CreateWindowExW(0, L"EDIT", L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  const bool annotated =
      SUCCEEDED(services->SetHwndPropStr(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                         PROPID_ACC_NAME, L"annotated")) &&
      Read(window).Name == L"annotated";
  const MSAAPROPID names[] = {PROPID_ACC_NAME};
  services->ClearHwndProps(window, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, names, 1);
  services->Release();
  DestroyWindow(window);
  return annotated;
}

void CheckAnswer(const std::wstring& answer, const std::wstring& expected, const char* what) {
  if (!Check(answer == expected, what)) std::printf("  it read: \"%s\"\n", Utf8(answer).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvex-msaa PATH/Orvex.exe\n");
    return 2;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (!gProgram.Start(argv[1], false, 0)) return 2;
  const HWND form1 = gProgram.AwaitMainWindow();
  if (form1) {
    CheckReading(Read(form1).Name == L"Form1", "the main window is named \"Form1\"", Read(form1));
    CheckButtons(form1, {L"Button1", L"Button2", L"Button3", L"Button4"},
                 "the main window's four buttons are named by their captions",
                 "the main window's four buttons are push buttons");
    HWND memo = nullptr;
    for (HWND child : program::Children(form1))
      if (program::ClassOf(child) == L"Edit") memo = child;
    const Reading text = Read(memo);
    CheckReading(text.Role == ROLE_SYSTEM_TEXT && text.Value == L"Memo1",
                 "the text area is text holding \"Memo1\"", text);
    if (ReadsAnnotations())
      CheckReading(text.Name == L"Memo1", "the text area is named \"Memo1\"", text);
    else
      Skip("the text area is named \"Memo1\"",
           "this system reads no accessible names annotated on windows");

    CheckAnswer(Button4Says(form1), L"\u5047", "Button4's box reads \u5047 before anything");
    Press(Child(form1, L"Button3"), "Button3 pressed through its default action");
    Check(WaitFor([] { return gProgram.VisibleWindows(L"Form2").size() == 1; },
                  "Button3's window Form2"),
          "Button3 opens a window Form2");
    if (!gProgram.VisibleWindows(L"Form2").empty()) {
      const HWND form2 = gProgram.VisibleWindows(L"Form2")[0];
      CheckReading(Read(form2).Name == L"Form2", "the secondary window is named \"Form2\"",
                   Read(form2));
      CheckButtons(form2, {L"Button1"}, "the secondary window's button is named \"Button1\"",
                   "the secondary window's button is a push button");
      CheckAnswer(Button4Says(form1), L"\u771F", "Button4's box reads \u771F with Form2 open");
      Press(Child(form2, L"Button1"), "Form2's Button1 pressed through its default action");
      Check(WaitFor([] { return gProgram.VisibleWindows(L"Form2").empty(); }, "Form2 to close"),
            "Form2's Button1 closes it");
      CheckAnswer(Button4Says(form1), L"\u5047", "Button4's box reads \u5047 after Form2 closed");
    }
  }
  gProgram.Close(form1, "the main window closed");
  CoUninitialize();
  return program::Result();
}
