// Faces and fonts: the embedded fallback face, private to the process, each font made once,
// and the face each control shows its text in.
#include "Win32WidgetSet.h"

#include <algorithm>

#include "FallbackFont.h"

namespace forms::win32 {

namespace {

FontSpec InFallbackFace(const FontSpec& spec) {
  FontSpec fallback = spec;
  fallback.Name = kFallbackFontFamily;
  return fallback;
}

// Collects a box's controls that show text (not its icon).
BOOL CALLBACK AddTextControl(HWND child, LPARAM list) {
  wchar_t name[16] = {};
  GetClassNameW(child, name, 16);
  const auto type = GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK;
  if (lstrcmpiW(name, L"Static") == 0 && type != SS_ICON && GetWindowTextLengthW(child) > 0)
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

}  // namespace

void Win32WidgetSet::AddFallbackFace() {
  // The embedded face, private to the process, for the report texts where no face has them.
  const std::span<const unsigned char> font = FallbackFontData();
  DWORD installed = 0;
  FFallbackFont = AddFontMemResourceEx(const_cast<unsigned char*>(font.data()),
                                       static_cast<DWORD>(font.size()), nullptr, &installed);
}

void Win32WidgetSet::ReleaseFonts() {
  FControlFonts.clear();
  if (FGlyphDC) DeleteDC(FGlyphDC);
  FGlyphDC = nullptr;
  for (const auto& [key, font] : FFonts) DeleteObject(font);
  FFonts.clear();
  if (FFallbackFont) RemoveFontMemResourceEx(FFallbackFont);
  FFallbackFont = nullptr;
}

HFONT Win32WidgetSet::FontFor(const FontSpec& spec) {
  const auto key = std::make_pair(spec.Name, spec.PixelHeight);
  if (const auto it = FFonts.find(key); it != FFonts.end()) return it->second;
  // A negative height asks for the character height, as the core gives it.
  const HFONT font = CreateFontW(-spec.PixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, WideOf(spec.Name));
  if (!font) RaiseLastOSError();
  FFonts.emplace(key, font);
  return font;
}

std::vector<bool> Win32WidgetSet::HasGlyphs(HFONT font, std::u16string_view text) {
  std::vector<bool> has(text.size(), false);
  if (text.empty()) return has;
  if (!FGlyphDC) FGlyphDC = CreateCompatibleDC(nullptr);
  if (!FGlyphDC) return has;
  const HGDIOBJ old = SelectObject(FGlyphDC, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD done =
      GetGlyphIndicesW(FGlyphDC, reinterpret_cast<const wchar_t*>(text.data()),
                       static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(FGlyphDC, old);
  if (done != GDI_ERROR)
    for (size_t i = 0; i < text.size(); ++i) has[i] = glyphs[i] != 0xFFFF;
  return has;
}

void Win32WidgetSet::ShowLegibly(HWND window, std::u16string_view text, bool replacesText) {
  const auto entry = FControlFonts.find(window);
  if (entry == FControlFonts.end()) return;  // no font given yet: SetFont tallies the text
  ControlFont& control = entry->second;
  if (replacesText) control.Tally = {};
  control.Tally.Add(text, HasGlyphs(FontFor(control.Spec), text),
                    HasGlyphs(FontFor(InFallbackFace(control.Spec)), text));
  if (control.Tally.UseFallback() == control.Fallback) return;
  control.Fallback = !control.Fallback;
  const FontSpec& spec = control.Fallback ? InFallbackFace(control.Spec) : control.Spec;
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(spec)), TRUE);
}

void Win32WidgetSet::ShowBoxTextLegibly(HWND box) {
  std::vector<HWND> texts;
  EnumChildWindows(box, AddTextControl, reinterpret_cast<LPARAM>(&texts));
  for (const HWND text : texts) {
    auto own = reinterpret_cast<HFONT>(SendMessageW(text, WM_GETFONT, 0, 0));
    if (!own) own = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // The fallback face at the character height of the box's own font.
    const HDC dc = GetDC(text);
    const HGDIOBJ old = SelectObject(dc, own);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const HFONT fallback =
        FontFor({kFallbackFontFamily, metrics.tmHeight - metrics.tmInternalLeading});
    const String shown = TextOf(text);
    GlyphTally tally;
    tally.Add(shown, HasGlyphs(own, shown), HasGlyphs(fallback, shown));
    if (tally.UseFallback()) {
      SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(fallback), TRUE);
      // The box measured its text in its own font: the text grows to what it needs in the
      // fallback face, within the box.
      SelectObject(dc, fallback);
      RECT bounds;
      GetWindowRect(text, &bounds);
      RECT needed{0, 0, bounds.right - bounds.left, 0};
      DrawTextW(dc, WideOf(shown), -1, &needed,
                DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
      RECT client;
      GetClientRect(box, &client);
      MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&bounds), 2);
      const int width = std::min<int>(std::max(needed.right, bounds.right - bounds.left),
                                      client.right - bounds.left);
      const int height = std::min<int>(std::max(needed.bottom, bounds.bottom - bounds.top),
                                       client.bottom - bounds.top);
      SetWindowPos(text, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SelectObject(dc, old);
    ReleaseDC(text, dc);
  }
}

namespace {

class Win32Fonts final : public ws::Fonts {
public:
  void SetFont(Handle handle, const FontSpec& spec) override {
    const HWND window = HwndOf(handle);
    auto [entry, first] = Backend().FControlFonts.try_emplace(window);
    Win32WidgetSet::ControlFont& control = entry->second;
    control.Spec = spec;
    if (first) {
      // Whatever the control already shows counts from the start.
      const String text = TextOf(window);
      control.Tally.Add(text, Backend().HasGlyphs(Backend().FontFor(spec), text),
                        Backend().HasGlyphs(Backend().FontFor(InFallbackFace(spec)), text));
      control.Fallback = control.Tally.UseFallback();
    }
    SendMessageW(
        window, WM_SETFONT,
        reinterpret_cast<WPARAM>(Backend().FontFor(control.Fallback ? InFallbackFace(spec) : spec)),
        TRUE);
  }
};

}  // namespace

ws::Fonts& FontsPart() {
  static Win32Fonts part;
  return part;
}

}  // namespace forms::win32
