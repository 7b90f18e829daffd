// Basic types every layer shares: UTF-16 strings, geometry, and text conversion.
#pragma once

#include <string>
#include <string_view>

using String = std::u16string;

struct TPoint {
  int X = 0;
  int Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const TSize&) const = default;
};

// Right and Bottom are exclusive edges: a rectangle from 10 to 310 is 300 wide.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// Takes a size where TRect holds edges: Bounds(10, 20, 300, 120) has Right 310 and Bottom 140.
inline TRect Bounds(int left, int top, int width, int height) {
  return {left, top, left + width, top + height};
}

namespace forms {

// A byte that begins no complete sequence becomes U+FFFD.
String FromUtf8(std::string_view text);
std::string ToUtf8(std::u16string_view text);

}  // namespace forms
