// Faces and fonts: the embedded fallback face, private to the process, and each font made
// once.
#include "Win32WidgetSet.h"

#include "FallbackFont.h"

namespace forms::win32 {

void Win32WidgetSet::AddFallbackFace() {
  // The embedded face, private to the process, for the report texts where no face has them.
  const std::span<const unsigned char> font = FallbackFontData();
  DWORD installed = 0;
  FFallbackFont = AddFontMemResourceEx(const_cast<unsigned char*>(font.data()),
                                       static_cast<DWORD>(font.size()), nullptr, &installed);
}

void Win32WidgetSet::ReleaseFonts() {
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

void Win32WidgetSet::SetFont(Handle handle, const FontSpec& spec) {
  SendMessageW(HwndOf(handle), WM_SETFONT, reinterpret_cast<WPARAM>(FontFor(spec)), TRUE);
}

}  // namespace forms::win32
