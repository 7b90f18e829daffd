// Prints where a person would click a control of a window, for a script that moves the X
// server's pointer: "X Y", the middle of the control in screen coordinates, which under Wine
// with no virtual desktop are the X root window's. Exit code 1 while there is no such window
// or no visible control of that text in it, so that the script can wait for one.
//   orvex-where DIALOG-CAPTION CONTROL-TEXT
#include <cstdio>
#include <string>

#include "ProgramWindows.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvex-where DIALOG-CAPTION CONTROL-TEXT\n");
    return 2;
  }
  // The texts asked for are ASCII: the box's caption and a button's.
  const std::string caption = argv[1], text = argv[2];
  HWND dialog = FindWindowW(L"#32770", std::wstring(caption.begin(), caption.end()).c_str());
  if (!dialog || !IsWindowVisible(dialog)) return 1;
  HWND control = program::Child(dialog, std::wstring(text.begin(), text.end()));
  RECT r;
  if (!control || !GetWindowRect(control, &r)) return 1;
  std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return 0;
}
