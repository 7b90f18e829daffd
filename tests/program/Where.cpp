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
  // Every dialog of that caption is looked at, not only the first the system finds: a box
  // closed a moment ago can still be there, hidden, above the one now open.
  const std::wstring wantedCaption(caption.begin(), caption.end());
  const std::wstring wantedText(text.begin(), text.end());
  std::string seen;  // what was found instead, said when nothing fits
  for (HWND dialog : testing_support::TopLevelWindows()) {
    if (program::ClassOf(dialog) != L"#32770" || program::TextOf(dialog) != wantedCaption) continue;
    if (!IsWindowVisible(dialog)) {
      seen += " a hidden one;";
      continue;
    }
    HWND control = program::Child(dialog, wantedText);
    RECT r;
    if (!control || !GetWindowRect(control, &r)) {
      seen += " a visible one without that control (" + program::Utf8(program::ChildTexts(dialog)) +
              ");";
      continue;
    }
    std::printf("%ld %ld\n", (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    return 0;
  }
  std::fprintf(stderr, "no visible dialog \"%s\" with a control \"%s\":%s\n", caption.c_str(),
               text.c_str(), seen.empty() ? " no dialog of that caption" : seen.c_str());
  return 1;
}
