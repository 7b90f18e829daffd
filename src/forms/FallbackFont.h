// A tiny face that holds the report texts "真" and "假", shipped inside the program so they
// stay legible where the system has no face for them. Each backend registers it as a fallback.
#pragma once

#include <cstddef>
#include <span>

#include "System.h"

namespace forms {

std::span<const unsigned char> FallbackFontData();
inline constexpr char16_t kFallbackFontFamily[] = u"Droid Sans Fallback";

}  // namespace forms
