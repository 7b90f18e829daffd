// Starts Orvex.exe and walks a short road as a person would, with real mouse and keyboard
// input (SendInput): Button3 opens a window, Button4 says "真", that window's Button1 closes
// it, Button4 says "假", Alt+F4 closes the main window, and the program ends with exit code 0.
// Reads what the screen shows through the windows' texts. Exit code 0 when all held.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

DWORD gProcessId = 0;
int gFailures = 0;

void Check(bool condition, const char* what) {
  std::printf("%s: %s\n", condition ? "ok" : "FAILED", what);
  std::fflush(stdout);
  if (!condition) ++gFailures;
}

// Polls until the condition holds, for up to ten seconds (or the given number of polls).
bool WaitFor(const std::function<bool()>& condition, int polls = 200) {
  for (int i = 0; i < polls; ++i) {
    if (condition()) return true;
    Sleep(50);
  }
  return false;
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[512] = {};
  GetWindowTextW(window, buffer, 512);
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

// The program's visible top-level windows with the given caption.
std::vector<HWND> Windows(const std::wstring& caption) {
  struct Search {
    std::wstring Caption;
    std::vector<HWND> Found;
  } search{caption, {}};
  EnumWindows(
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == gProcessId && IsWindowVisible(w) && TextOf(w) == s->Caption)
          s->Found.push_back(w);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

HWND Child(HWND parent, const std::wstring& text) {
  struct Search {
    std::wstring Text;
    HWND Found = nullptr;
  } search{text};
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        auto* s = reinterpret_cast<Search*>(p);
        if (TextOf(w) == s->Text && IsWindowVisible(w)) {
          s->Found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

std::wstring ChildTexts(HWND parent) {
  std::wstring texts;
  EnumChildWindows(
      parent,
      [](HWND w, LPARAM p) -> BOOL {
        *reinterpret_cast<std::wstring*>(p) += TextOf(w) + L"|";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

void SendAll(std::vector<INPUT> inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
  Sleep(150);
}

// A left click at a point of the screen, as the mouse makes it.
void ClickAt(int x, int y) {
  const int width = GetSystemMetrics(SM_CXSCREEN) - 1;
  const int height = GetSystemMetrics(SM_CYSCREEN) - 1;
  INPUT move{};
  move.type = INPUT_MOUSE;
  move.mi.dx = x * 65535 / width;
  move.mi.dy = y * 65535 / height;
  move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  INPUT down = move;
  down.mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
  INPUT up = move;
  up.mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
  // The button goes down only once the pointer is where it was sent, and comes up apart from
  // it, as a hand does: Wine drops a press that overtakes the pointer's own move.
  SendAll({move});
  WaitFor([&] {
    POINT p{};
    return GetCursorPos(&p) && p.x == x && p.y == y;
  });
  SendAll({down});
  SendAll({up});
}

// A click in the middle of a control.
void ClickOn(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Clicks until what the click does is seen, five times at most: under Wine on a bare X
// server a click can end at the X focus instead of the window (seen on the first click after a
// window went away), which a person would answer by clicking again.
bool ClickUntil(const std::function<HWND()>& target, const std::function<bool()>& done) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (HWND window = target()) ClickOn(window);
    if (WaitFor(done, 60)) return true;
  }
  return false;
}

INPUT Key(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

void AltF4() {
  SendAll({Key(VK_MENU, false), Key(VK_F4, false), Key(VK_F4, true), Key(VK_MENU, true)});
}

// The box the program opens: a dialog of its process, captioned with the program's title.
HWND OpenBox() {
  for (HWND w : Windows(L"Orvex"))
    if (ClassOf(w) == L"#32770") return w;
  return nullptr;
}

// Clicks Button4 and reads the box it opens, then dismisses it with its OK button.
std::wstring Button4Says(HWND form1) {
  HWND box = nullptr;
  if (!ClickUntil([form1] { return Child(form1, L"Button4"); },
                  [&] { return (box = OpenBox()) != nullptr; }))
    return L"(no box)";
  Sleep(200);
  const std::wstring texts = ChildTexts(box);
  ClickOn(Child(box, L"OK"));
  WaitFor([] { return OpenBox() == nullptr; });
  if (texts.find(L"\u771F") != std::wstring::npos) return L"\u771F";
  if (texts.find(L"\u5047") != std::wstring::npos) return L"\u5047";
  return texts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvex-smoke PATH/Orvex.exe\n");
    return 2;
  }
  std::string path = argv[1];
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Unix path, as Wine maps it
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "cannot start %s: error %lu\n", path.c_str(), GetLastError());
    return 2;
  }
  gProcessId = process.dwProcessId;

  HWND form1 = nullptr;
  Check(WaitFor([&] { return !Windows(L"Form1").empty() && (form1 = Windows(L"Form1")[0]); }),
        "the main window Form1 appears");
  if (form1) {
    Sleep(300);
    Check(Button4Says(form1) == L"\u5047", "Button4 before anything says \u5047");
    Check(ClickUntil([form1] { return Child(form1, L"Button3"); },
                     [] { return Windows(L"Form2").size() == 1; }),
          "Button3 opens a window Form2");
    Check(Button4Says(form1) == L"\u771F", "Button4 says \u771F");

    Check(ClickUntil(
              [] {
                const std::vector<HWND> open = Windows(L"Form2");
                return open.empty() ? nullptr : Child(open[0], L"Button1");
              },
              [] { return Windows(L"Form2").empty(); }),
          "its Button1 closes Form2");
    Check(IsWindowVisible(form1), "the main window stays");
    const std::wstring second = Button4Says(form1);
    Check(second == L"\u5047", "Button4 says \u5047");
    if (second != L"\u5047") std::printf("  it said: %ls\n", second.c_str());

    // The box gave the activation back to the main window: Alt+F4 goes to it.
    for (int attempt = 0; attempt < 3; ++attempt) {
      AltF4();
      if (WaitForSingleObject(process.hProcess, 3000) == WAIT_OBJECT_0) break;
    }
  }
  const bool ended = WaitForSingleObject(process.hProcess, 10000) == WAIT_OBJECT_0;
  Check(ended, "closing the main window ends the program");
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  Check(ended && code == 0, "the exit code is 0");
  if (!ended) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::printf("%d failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
