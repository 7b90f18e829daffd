// The report texts "真" and "假" drawn legibly on Windows wherever they appear: in the memo, in
// Button4's box and in the error box. What the screen shows of each report is compared with
// what the same control shows of U+E000, a character no face has, which every face draws as
// its missing-glyph box: a report must draw differently from that, and the two reports
// differently from each other. The WithoutSystemCjk cases run where Wine reaches no face with
// Chinese characters (a fontconfig file listing none, see win32.cmake): there only the
// program's embedded face can draw them. The SystemFaces cases take the prefix as it is.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Dispatch.h"
#include "Dialogs.h"
#include "FallbackFont.h"
#include "Faults.h"
#include "Program.h"
#include "SysUtils.h"
#include "Win32Testing.h"
#include "Win32WidgetSet.h"

using forms::win32::HwndOf;

namespace {

const String kNoFaceHasIt = u"\uE000";  // private use: no face draws it but as a box

// What a part of a window shows on screen: the smallest rectangle holding every pixel that
// differs from the part's commonest colour, row by row. One glyph drawn in one font gives the
// same ink wherever it stands.
struct Ink {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
  bool operator==(const Ink&) const = default;
  bool Empty() const { return Pixels.empty(); }
};

Ink InkOfPixels(const std::uint32_t* pixels, int width, int height) {
  const auto at = [&](int x, int y) { return pixels[y * width + x] & 0xFFFFFF; };
  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) ++counts[at(x, y)];
  std::uint32_t background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) std::tie(background, most) = std::tie(colour, count);
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at(x, y) != background) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  Ink ink;
  if (right < 0) return ink;
  ink.Width = right - left + 1;
  ink.Height = bottom - top + 1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) ink.Pixels.push_back(at(x, y));
  return ink;
}

// A 32-bit bitmap to draw into or copy onto, with its pixels at hand.
class Canvas {
public:
  Canvas(int width, int height) : FWidth(width), FHeight(height) {
    FDC = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    FBitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &FBits, nullptr, 0);
    FOld = SelectObject(FDC, FBitmap);
  }
  ~Canvas() {
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HDC DC() const { return FDC; }
  Ink InkOnIt() const {
    GdiFlush();
    return FBits ? InkOfPixels(static_cast<const std::uint32_t*>(FBits), FWidth, FHeight) : Ink{};
  }

private:
  int FWidth, FHeight;
  HDC FDC = nullptr;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOld = nullptr;
  void* FBits = nullptr;
};

// The ink a part of a window (client coordinates) shows on screen, copied from the screen,
// which sends the window nothing.
Ink InkOf(HWND window, RECT area) {
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return {};
  const Canvas canvas(width, height);
  const HDC screen = GetDC(nullptr);
  BitBlt(canvas.DC(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  return canvas.InkOnIt();
}

// Whether the face of the font has a glyph of its own for each character (linked faces left
// out).
bool FaceHas(HFONT font, const String& text) {
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD done =
      GetGlyphIndicesW(dc, reinterpret_cast<const wchar_t*>(text.c_str()),
                       static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (done == GDI_ERROR) return false;
  for (WORD glyph : glyphs)
    if (glyph == 0xFFFF) return false;
  return true;
}

// The system calls the enumeration callbacks below with its own calling convention (stdcall on
// 32 bits): each is declared CALLBACK, as the system declares it.

int CALLBACK CollectFaceName(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM list) {
  reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(font->lfFaceName);
  return 1;
}

// The faces Wine reaches, by name.
std::vector<std::wstring> FaceNames() {
  std::vector<std::wstring> names;
  const HDC dc = GetDC(nullptr);
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc, &query, CollectFaceName, reinterpret_cast<LPARAM>(&names), 0);
  ReleaseDC(nullptr, dc);
  return names;
}

// The ink of a character drawn by the system with a font as a control draws it, through every
// face the system links to the font's own.
Ink DrawnBySystem(const wchar_t* face, const String& text) {
  const HFONT font =
      CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face);
  const Canvas canvas(40, 30);
  RECT r{0, 0, 40, 30};
  FillRect(canvas.DC(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const HGDIOBJ old = SelectObject(canvas.DC(), font);
  TextOutW(canvas.DC(), 4, 4, reinterpret_cast<const wchar_t*>(text.c_str()),
           static_cast<int>(text.size()));
  SelectObject(canvas.DC(), old);
  DeleteObject(font);
  return canvas.InkOnIt();
}

BOOL CALLBACK FindVisibleDialog(HWND w, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(w, name, 16);
  if (IsWindowVisible(w) && lstrcmpW(name, L"#32770") == 0) {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindTextStatic(HWND w, LPARAM found) {
  wchar_t name[16] = {};
  GetClassNameW(w, name, 16);
  if (lstrcmpiW(name, L"Static") == 0 &&
      (GetWindowLongPtrW(w, GWL_STYLE) & SS_TYPEMASK) != SS_ICON && GetWindowTextLengthW(w) > 0) {
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
  }
  return TRUE;
}

// The open box's text control.
HWND OpenBoxText() {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindVisibleDialog, reinterpret_cast<LPARAM>(&box));
  HWND text = nullptr;
  if (box) EnumChildWindows(box, FindTextStatic, reinterpret_cast<LPARAM>(&text));
  return text;
}

// While it lives, the program draws its boxes as on a system with visual styles off: classic
// message boxes, not task dialogs.
class WithoutVisualStyles {
public:
  WithoutVisualStyles() { forms::win32::testing::WithdrawVisualStyles(true); }
  ~WithoutVisualStyles() { forms::win32::testing::WithdrawVisualStyles(false); }
  WithoutVisualStyles(const WithoutVisualStyles&) = delete;
  WithoutVisualStyles& operator=(const WithoutVisualStyles&) = delete;
};

// The message box's text control has this id (its own, as the system makes it).
constexpr int kMessageBoxTextId = 0xFFFF;

// What one control showed of one text.
struct Shown {
  Ink Drawn;
  bool FaceHasIt = false;  // the face of the control's font has a glyph for each character
  bool Classic = false;    // shown in a classic message box
};

// Whether the system's faces with Chinese characters are hidden, and where the texts appear.
using Case = std::tuple<bool, std::string>;

class Legibility : public ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
  // Shows the text where the case says, as the program does, and reads it off the screen once
  // it differs from every drawing in `others` (a drawing equal to one of them is awaited to
  // change; the wait failing says which).
  Shown ShowAndRead(const String& text, const std::vector<Ink>& others) {
    const std::string& place = std::get<1>(GetParam());
    Shown shown;
    const auto readWhenDistinct = [&](HWND control, const std::function<RECT()>& area) {
      driver::WaitUntil(
          [&] {
            shown.Drawn = InkOf(control, area());
            if (shown.Drawn.Empty()) return false;
            for (const Ink& other : others)
              if (shown.Drawn == other) return false;
            return true;
          },
          forms::ToUtf8(text) + " in " + place +
              " to be drawn, and otherwise than the texts shown before it");
      shown.FaceHasIt =
          FaceHas(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), text);
    };
    if (place == "Memo") {
      // The text as the last line under "Memo1", added as Button2 adds its lines; only that
      // line is read.
      Form1->Memo1->SetText(u"Memo1");
      Form1->Memo1->Lines->Add(text);
      driver::ProcessEvents();
      const HWND memo = HwndOf(Form1->Memo1->Handle());
      readWhenDistinct(memo, [memo] {
        const auto length = GetWindowTextLengthW(memo);
        const LRESULT first = SendMessageW(memo, EM_POSFROMCHAR, length - 1, 0);
        TEXTMETRICW metrics{};
        const HDC dc = GetDC(memo);
        const HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)));
        GetTextMetricsW(dc, &metrics);
        SelectObject(dc, old);
        ReleaseDC(memo, dc);
        RECT client;
        GetClientRect(memo, &client);
        const int top = static_cast<short>(HIWORD(first));
        return RECT{client.left, top, client.right, top + metrics.tmHeight};
      });
      return shown;
    }
    const bool classic = place.ends_with("Classic");
    const auto inBox = [&] {
      const HWND control = OpenBoxText();
      ASSERT_NE(control, nullptr) << "the box has no text control";
      shown.Classic = GetDlgCtrlID(control) == kMessageBoxTextId;
      ASSERT_EQ(shown.Classic, classic) << "the box is not the kind the case asks for";
      readWhenDistinct(control, [control] {
        RECT r;
        GetClientRect(control, &r);
        return r;
      });
    };
    std::optional<WithoutVisualStyles> unstyled;
    if (classic) unstyled.emplace();
    std::optional<driver::BoxSeen> box;
    if (place.starts_with("Button4Box"))
      box = driver::WithBox([&] { ShowMessagePos(text, -1, -1); }, driver::Dismiss::Ok, inBox);
    else
      box = driver::WithBox([&] { forms::Dispatch([&] { throw Exception(text); }); },
                            driver::Dismiss::Ok, inBox);
    EXPECT_TRUE(box.has_value()) << "no box for " << forms::ToUtf8(text) << " in " << place;
    return shown;
  }
};

TEST_P(Legibility, TheReportsAreDrawnWithRealGlyphs) {
  const auto& [systemCjkHidden, place] = GetParam();
  if (systemCjkHidden) {
    // Otherwise the test would not show what the embedded face does: no face reachable, and
    // none linked to the program's own, draws the reports.
    for (const std::wstring& face : FaceNames()) {
      // The embedded face, also listed under its name for vertical writing.
      const std::wstring embedded = reinterpret_cast<const wchar_t*>(forms::kFallbackFontFamily);
      if (face == embedded || face == L"@" + embedded) continue;
      const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                     DEFAULT_PITCH, face.c_str());
      const bool has = FaceHas(font, u"真") || FaceHas(font, u"假");
      DeleteObject(font);
      ASSERT_FALSE(has) << "the face "
                        << forms::ToUtf8(reinterpret_cast<const char16_t*>(face.c_str()))
                        << " has a report character: faces with Chinese characters are not hidden";
    }
    ASSERT_EQ(DrawnBySystem(L"Tahoma", u"真"), DrawnBySystem(L"Tahoma", kNoFaceHasIt))
        << "the system draws 真 in Tahoma through a linked face: faces with Chinese characters "
           "are not hidden";
  }
  // Buttons keep the focus, so no caret blinks in the memo while it is read.
  Form1->Button4->SetFocus();

  const Shown missing = ShowAndRead(kNoFaceHasIt, {});
  const Shown trueReport = ShowAndRead(u"真", {missing.Drawn});
  const Shown falseReport = ShowAndRead(u"假", {missing.Drawn, trueReport.Drawn});
  EXPECT_TRUE(trueReport.FaceHasIt) << "the face 真 is shown in has no glyph for it";
  EXPECT_TRUE(falseReport.FaceHasIt) << "the face 假 is shown in has no glyph for it";
}

// A box as the system draws it (a task dialog where visual styles are on), and as a classic
// message box.
const std::string kPlaces[] = {"Memo", "Button4Box", "ErrorBox", "Button4BoxClassic",
                               "ErrorBoxClassic"};
std::string PlaceName(const ::testing::TestParamInfo<Case>& info) {
  return std::get<1>(info.param);
}
INSTANTIATE_TEST_SUITE_P(WithoutSystemCjk, Legibility,
                         ::testing::Combine(::testing::Values(true), ::testing::ValuesIn(kPlaces)),
                         PlaceName);
INSTANTIATE_TEST_SUITE_P(SystemFaces, Legibility,
                         ::testing::Combine(::testing::Values(false), ::testing::ValuesIn(kPlaces)),
                         PlaceName);

}  // namespace
