// Scaling to the DPI on Windows: at the DPI the system runs at, every window, control and font
// is its designed size times DPI / 96, read from the real windows; a move to a monitor at
// another DPI (the message the system sends, with its suggested rectangle) brings the window to
// that monitor's size and back. The suite runs at the system's DPI of its Wine prefix, given in
// ORVEX_WINE_DPI (96 when unset), once with GetDpiForWindow and once as on a system without it.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "Program.h"
#include "Win32Testing.h"
#include "Win32WidgetSet.h"

using forms::win32::HwndOf;

namespace {

// What a person sees at one DPI, in device pixels: each length is the designed one times
// DPI / 96, rounded half away from zero (Button4's top at 144: 238.5 -> 239).
struct ScaledForm {
  int Dpi;
  TSize MainClient;
  TRect Memo1, Button1, Button2, Button3, Button4;
  TSize SecondaryClient;
  TRect SecondaryButton1;
  int CharacterHeight;
};

const ScaledForm kScaled[] = {
    {96,
     {447, 201},
     Bounds(0, 0, 281, 201),
     Bounds(320, 24, 89, 25),
     Bounds(320, 64, 89, 25),
     Bounds(320, 128, 89, 25),
     Bounds(320, 159, 75, 25),
     {349, 177},
     Bounds(168, 56, 75, 25),
     11},
    {144,
     {671, 302},
     Bounds(0, 0, 422, 302),
     Bounds(480, 36, 134, 38),
     Bounds(480, 96, 134, 38),
     Bounds(480, 192, 134, 38),
     Bounds(480, 239, 113, 38),
     {524, 266},
     Bounds(252, 84, 113, 38),
     17},
};

int SystemDpiOfThisRun() {
  const char* dpi = std::getenv("ORVEX_WINE_DPI");
  return dpi && *dpi ? std::atoi(dpi) : 96;
}

const ScaledForm* RowFor(int dpi) {
  for (const ScaledForm& row : kScaled)
    if (row.Dpi == dpi) return &row;
  return nullptr;
}

TSize ClientSize(TCustomForm* form) {
  const TRect client = forms::Ws().Windows.GetBounds(form->Handle());
  return {client.Width(), client.Height()};
}

std::string Text(TSize s) { return std::to_string(s.cx) + "x" + std::to_string(s.cy); }

// Form1's window, its controls and their text as the row has them.
void ExpectMainWindowAsIn(const ScaledForm& row) {
  // Each check names where it is rather than through SCOPED_TRACE, whose first use starts a
  // thread in a Windows test program (see tests/support/TestMain.cpp).
  const std::string at = "at " + std::to_string(row.Dpi) + " dpi";
  EXPECT_EQ(Text(ClientSize(Form1)), Text(row.MainClient)) << at;
  const std::pair<TWinControl*, TRect> controls[] = {{Form1->Memo1, row.Memo1},
                                                     {Form1->Button1, row.Button1},
                                                     {Form1->Button2, row.Button2},
                                                     {Form1->Button3, row.Button3},
                                                     {Form1->Button4, row.Button4}};
  for (const auto& [control, expected] : controls) {
    const std::string where = at + ", " + forms::ToUtf8(control->Name());
    EXPECT_EQ(forms::Ws().Windows.GetBounds(control->Handle()), expected) << where;
    EXPECT_EQ(driver::CharacterHeight(control), row.CharacterHeight) << where;
  }
}

// Whether GetDpiForWindow is used where the system has it, or the backend answers as on a
// system without it.
class Dpi : public ProgramTest, public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    forms::win32::testing::AnswerWithoutDpiForWindow(GetParam());
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    forms::win32::testing::AnswerWithoutDpiForWindow(false);
  }
};

TEST_P(Dpi, WindowsControlsAndTextAreTheDesignedSizeTimesTheDpi) {
  const ScaledForm* row = RowFor(SystemDpiOfThisRun());
  ASSERT_NE(row, nullptr) << "no table row for ORVEX_WINE_DPI=" << SystemDpiOfThisRun();
  // The system runs at the DPI asked for: otherwise the run would not show what it claims.
  const HDC screen = GetDC(nullptr);
  const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  ASSERT_EQ(systemDpi, row->Dpi) << "the Wine prefix is not at ORVEX_WINE_DPI";

  ExpectMainWindowAsIn(*row);
  Open(Form1->Button3);
  ASSERT_EQ(SecondaryWindows().size(), 1u);
  TForm2* secondary = Newest();
  EXPECT_EQ(Text(ClientSize(secondary)), Text(row->SecondaryClient));
  EXPECT_EQ(forms::Ws().Windows.GetBounds(secondary->Button1->Handle()), row->SecondaryButton1);
  EXPECT_EQ(driver::CharacterHeight(secondary->Button1), row->CharacterHeight);
}

TEST_P(Dpi, AMoveToAMonitorAtAnotherDpiTakesItsSizeAndBack) {
  const ScaledForm* here = RowFor(SystemDpiOfThisRun());
  ASSERT_NE(here, nullptr) << "no table row for ORVEX_WINE_DPI=" << SystemDpiOfThisRun();
  const ScaledForm& there = here->Dpi == 96 ? kScaled[1] : kScaled[0];
  const HWND window = HwndOf(Form1->Handle());
  // The message the system sends when the window has moved to a monitor at another DPI: the
  // new DPI, and where the window should stand there at that monitor's size. The suggestion is
  // somewhere else than the window is, so that following it shows.
  const auto moveTo = [window](const ScaledForm& from, const ScaledForm& to, POINT shift) {
    RECT frame;
    GetWindowRect(window, &frame);
    RECT suggested{frame.left + shift.x, frame.top + shift.y, 0, 0};
    suggested.right = suggested.left + MulDiv(frame.right - frame.left, to.Dpi, from.Dpi);
    suggested.bottom = suggested.top + MulDiv(frame.bottom - frame.top, to.Dpi, from.Dpi);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to.Dpi, to.Dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    driver::WaitUntil(
        [&] {
          RECT now;
          GetWindowRect(window, &now);
          return now.left == suggested.left && now.top == suggested.top &&
                 ClientSize(Form1) == to.MainClient;
        },
        "Form1 at " + Text(to.MainClient) + " where the system suggested, after a move to " +
            std::to_string(to.Dpi) + " dpi");
  };
  moveTo(*here, there, {40, 30});
  ExpectMainWindowAsIn(there);
  moveTo(there, *here, {-40, -30});
  ExpectMainWindowAsIn(*here);
}

INSTANTIATE_TEST_SUITE_P(Windows, Dpi, ::testing::Values(false, true), [](const auto& info) {
  return std::string(info.param ? "WithoutGetDpiForWindow" : "WithGetDpiForWindow");
});

}  // namespace
