// The program's start, as its main does it, with the main window's construction, its first
// showing, an allocation of the program's or one inside the C++ library made to fail:
//   startup-failure construction|showing|memory|library-memory [Styled|Plain|OwnFrame]
// The second word asks for the boxes' style (Driver.h). The run-time's box is read from its
// window and written to stderr, then dismissed; the process must end with code 1:
//   style: Styled|Plain|OwnFrame
//   caption: ...
//   icon: none|error|other
//   buttons: OK ...
//   text:
//   the box's text, as it is
#include <cstdio>
#include <cstring>
#include <new>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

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

namespace {

const char* NameOf(driver::BoxStyle style) {
  return style == driver::BoxStyle::Styled  ? "Styled"
         : style == driver::BoxStyle::Plain ? "Plain"
                                            : "OwnFrame";
}

driver::BoxStyle StyleNamed(const char* name) {
  for (auto style : {driver::BoxStyle::Plain, driver::BoxStyle::OwnFrame})
    if (std::strcmp(name, NameOf(style)) == 0) return style;
  return driver::BoxStyle::Styled;
}

void Write(const driver::BoxSeen& box) {
  const char* icon = box.Icon == driver::Icon::None    ? "none"
                     : box.Icon == driver::Icon::Error ? "error"
                                                       : "other";
  std::string buttons;
  for (const String& button : box.Buttons) buttons += " " + forms::ToUtf8(button);
  std::fprintf(stderr, "style: %s\ncaption: %s\nicon: %s\nbuttons:%s\ntext:\n%s", NameOf(box.Style),
               forms::ToUtf8(box.Caption).c_str(), icon, buttons.c_str(),
               forms::ToUtf8(box.Text).c_str());
  std::fflush(stderr);
}

// An over-aligned allocation goes to the C++ library's own operator new, which the test's
// replacement does not stand in for: a request no system can meet makes the library raise.
void AllocateInsideTheLibrary() {
  volatile std::size_t huge = static_cast<std::size_t>(-1) / 2;
  ::operator delete (::operator new (huge, std::align_val_t{64}), std::align_val_t{64});
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stderr), _O_BINARY);  // the text's line breaks as they are
#endif
  const char* fault = argc > 1 ? argv[1] : "";
  const driver::BoxStyle style = StyleNamed(argc > 2 ? argv[2] : "");
  auto* faults = new testing_support::WindowSystemFaults;  // in place until the process ends
  driver::WithBox(
      [&] {
        Application->Initialize();
        if (!driver::UseBoxStyle(style)) {
          std::fprintf(stderr, "style: unavailable\n");
          std::exit(4);
        }
        Application->MainFormOnTaskBar = true;
        if (std::strcmp(fault, "construction") == 0) faults->FailNextCreation(kWindowSystemError);
        if (std::strcmp(fault, "showing") == 0) faults->FailNextShow(kWindowSystemError);
        if (std::strcmp(fault, "memory") == 0) testing_support::FailNextAllocation();
        if (std::strcmp(fault, "library-memory") == 0) AllocateInsideTheLibrary();
        Application->CreateForm(Form1);
        Application->Run();
      },
      driver::Dismiss::Ok,
      [] {
        if (const auto box = driver::ReadOpenBox()) Write(*box);
      });
  return 3;  // only reached when no failure left the program's start
}
