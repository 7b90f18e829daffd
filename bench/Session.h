// A program session driven through the program's own handlers, shared by the benchmarks of
// both builds and the soak: the start as the main program makes it, Button1 counted into the
// window list, the secondary windows open, and the list grown with stale entries.
#pragma once

#include <cstdio>
#include <type_traits>
#include <vector>

#include "Dispatch.h"
#include "Forms.h"
#include "Unit1.h"
#include "Unit2.h"

namespace session {

// Entries in the window list and lines in the memo; the program keeps both private.
inline int gListed = 0;
inline long gMemoLines = 1;  // "Memo1"

inline void StartProgram() {
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  Application->ShowMainForm();
  Application->ProcessMessages();
}

inline void ClickButton1() {
  Form1->Button1Click(nullptr);
  ++gListed;
}

inline std::vector<TForm2*> SecondaryWindows() {
  std::vector<TForm2*> windows;
  for (TCustomForm* form : forms::LiveForms())
    if (auto* w = dynamic_cast<TForm2*>(form)) windows.push_back(w);
  return windows;
}

// Each window closes itself through its own Button1; the releases run in the loop after.
inline void CloseAllSecondary() {
  for (TForm2* w : SecondaryWindows()) w->Button1Click(nullptr);
}

// Grows the window list to n entries by opening windows and closing them again, so that
// nearly every entry is stale; one in a thousand stays open.
inline void GrowListTo(int n) {
  int sinceProcessed = 0;
  while (gListed < n) {
    ClickButton1();
    if (gListed % 1000 != 0) SecondaryWindows().back()->Button1Click(nullptr);
    if (++sinceProcessed == 256) {
      Application->ProcessMessages();
      sinceProcessed = 0;
    }
  }
  Application->ProcessMessages();
}

// The program's own run with n listed windows open, closed from its main window: prints the
// moment the close was asked for and the moment Run returned, as the given clock tells them.
template <class Clock>
int RunAndCloseWithWindowsOpen(int n, Clock now) {
  decltype(now()) closeRequested{};
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  forms::Post([n, &closeRequested, now] {
    for (int i = 0; i < n; ++i) Form1->Button1Click(nullptr);
    Application->ProcessMessages();
    closeRequested = now();
    Form1->Close();
  });
  Application->Run();
  const auto runReturned = now();
  if constexpr (std::is_floating_point_v<decltype(runReturned)>)
    std::printf("%.9f %.9f\n", static_cast<double>(closeRequested),
                static_cast<double>(runReturned));
  else
    std::printf("%lld %lld\n", static_cast<long long>(closeRequested),
                static_cast<long long>(runReturned));
  return 0;
}

}  // namespace session
