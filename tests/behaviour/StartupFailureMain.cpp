// The program's start, as its main does it, with the main window's construction, its first
// showing or an allocation made to fail:
//   startup-failure construction|showing|memory
// The run-time's box is copied to stderr and dismissed; the process must end with code 1.
#include <cstdio>
#include <cstring>

#include "Driver.h"
#include "FailingAllocator.h"
#include "WindowSystemFaults.h"
#include "Forms.h"
#include "Unit1.h"

#ifdef _WIN32
constexpr unsigned kWindowSystemError = 1816;
#else
constexpr unsigned kWindowSystemError = 12;
#endif

int main(int argc, char** argv) {
  const char* fault = argc > 1 ? argv[1] : "";
  auto* faults = new testing_support::WindowSystemFaults;  // in place until the process ends
  driver::WithBox(
      [&] {
        Application->Initialize();
        Application->MainFormOnTaskBar = true;
        if (std::strcmp(fault, "construction") == 0) faults->FailNextCreation(kWindowSystemError);
        if (std::strcmp(fault, "showing") == 0) faults->FailNextShow(kWindowSystemError);
        if (std::strcmp(fault, "memory") == 0) testing_support::FailNextAllocation();
        Application->CreateForm(Form1);
        Application->Run();
      },
      driver::Dismiss::Ok,
      [] { std::fprintf(stderr, "%s", forms::ToUtf8(driver::CopyOpenBox()).c_str()); });
  return 3;  // only reached when no failure left the program's start
}
