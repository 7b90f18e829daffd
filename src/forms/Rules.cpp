/*
 * Works out texts, names, lengths and window positions from its arguments, without calling the
 * window system. What lasts between calls, the number counter and the glyph tally, is held by the
 * caller. Form names go round a cycle: UniqueName gives out a number and moves the counter past
 * it, and when the form is destroyed NumberedName reads the number back from the folded name so
 * that the counter can drop to it again.
 */
#include "Rules.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace forms {

namespace {
constexpr char16_t kLineBreak[] = u"\r\n";

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c < 0xDC00; }
}  // namespace

String TitleFromFileName(const String& fileName,
                         const std::function<String(const String&)>& lower) {
  // Without a dot, find gives npos and substr keeps the whole name; a name that starts with a dot
  // leaves an empty stem.
  const String stem = fileName.substr(0, fileName.find(u'.'));
  if (stem.empty()) return stem;
  // The first character may be a surrogate pair; it stays as it is.
  const size_t first = IsHighSurrogate(stem[0]) && stem.size() > 1 ? 2 : 1;
  return stem.substr(0, first) + lower(stem.substr(first));
}

String CrLfLineBreaks(std::u16string_view text) {
  String result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    // The look back keeps an existing "\r\n" from becoming "\r\r\n". A '\r' on its own is copied
    // unchanged.
    const bool loneLineFeed = c == u'\n' && (i == 0 || text[i - 1] != u'\r');
    if (loneLineFeed || c == u'\u2028' || c == u'\u2029')
      result += u"\r\n";
    else
      result += c;
  }
  return result;
}

bool EmptyOrEndsInLineBreak(std::u16string_view text) {
  return text.empty() || text.ends_with(kLineBreak);
}

String LineToAppend(bool emptyOrEndsInLineBreak, const String& line) {
  // After "x" the line "b" goes in as "\r\nb", which leaves no break at the end, so the next line
  // again brings its own in front.
  return emptyOrEndsInLineBreak ? line + kLineBreak : kLineBreak + line;
}

String ErrorBoxMessage(const String& message) {
  // '!' sorts before '.', so "Done!" stays as it is, while "Disk full" and "Failed (5)" gain a
  // full stop.
  if (!message.empty() && message.back() > u'.') return message + u'.';
  return message;
}

String OSErrorMessage(unsigned errorCode, const String& systemText) {
  return u"System Error.  Code: " + FromUtf8(std::to_string(errorCode)) + u"." + kLineBreak +
         systemText;
}

String StartupErrorText(std::string_view className, const String& moduleName,
                        std::uintptr_t address, const String& message, int hexDigits) {
  String hex(static_cast<size_t>(hexDigits), u'0');
  // Fills from the right over the zeros: 0x4A10 in 8 digits gives "00004A10".
  for (int i = hexDigits - 1; i >= 0 && address; --i, address >>= 4)
    hex[static_cast<size_t>(i)] = u"0123456789ABCDEF"[address & 0xF];
  // Unlike ErrorBoxMessage, this adds the stop after '!' too.
  const String stop = !message.empty() && message.back() != u'.' ? u"." : u"";
  return u"Exception " + FromUtf8(className) + u" in module " + moduleName + u" at " + hex + u"." +
         kLineBreak + message + stop + kLineBreak;
}

String BoxClipboardText(const String& caption, const String& text,
                        const std::vector<String>& buttons) {
  const String rule = String(27, u'-') + kLineBreak;
  String out = rule + caption + kLineBreak + rule + text + kLineBreak + rule;
  for (const String& button : buttons) out += button + u"   ";
  return out + kLineBreak + rule;
}

void GlyphTally::Add(std::u16string_view text, const std::vector<bool>& ownHas,
                     const std::vector<bool>& fallbackHas) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] < u' ' || text[i] == u'\x7F') continue;
    // A unit beyond the end of an answer list counts as missing.
    if (i >= ownHas.size() || !ownHas[i]) ++OwnMissing;
    if (i >= fallbackHas.size() || !fallbackHas[i]) ++FallbackMissing;
  }
}

int ScaleForDpi(int value, int dpi, int designDpi) {
  // Multiplying as double before dividing keeps the fraction and cannot overflow int: 75 at 120
  // DPI, designed at 96, is 93.75 and gives 94.
  return static_cast<int>(std::lround(static_cast<double>(value) * dpi / designDpi));
}

TRect PlaceOnMonitor(const TRect& window, const TRect& placedMonitor, const TRect& activeMonitor) {
  int left = activeMonitor.Left + (window.Left - placedMonitor.Left);
  int top = activeMonitor.Top + (window.Top - placedMonitor.Top);
  // On a monitor from 1920 to 3200, a 600 wide window at 2920 would end at 3520, so it moves to
  // 2600. One wider than the monitor sticks out on the left.
  if (left + window.Width() > activeMonitor.Right) left = activeMonitor.Right - window.Width();
  if (top + window.Height() > activeMonitor.Bottom) top = activeMonitor.Bottom - window.Height();
  return Bounds(left, top, window.Width(), window.Height());
}

TPoint CentreIn(const TRect& area, TSize box) {
  return {area.Left + (area.Width() - box.cx) / 2, area.Top + (area.Height() - box.cy) / 2};
}

String FoldName(String name) {
  for (char16_t& c : name)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return name;
}

String UniqueName(const String& base, const std::function<bool(const String&)>& taken) {
  int from = 1;
  return UniqueName(base, taken, from);
}

String UniqueName(const String& base, const std::function<bool(const String&)>& taken, int& from) {
  if (!taken(base)) return base;
  // Ends only when the predicate reports a candidate free.
  for (int n = std::max(from, 1);; ++n) {
    String candidate = base + u'_' + FromUtf8(std::to_string(n));
    if (!taken(candidate)) {
      from = n + 1;
      return candidate;
    }
  }
}

MonitorInfo PrimaryMonitor(const std::vector<MonitorInfo>& monitors) {
  for (const MonitorInfo& monitor : monitors)
    if (monitor.Primary) return monitor;
  return monitors.empty() ? MonitorInfo{} : monitors.front();
}

std::optional<std::pair<String, int>> NumberedName(const String& name) {
  // The last underscore counts, so "MY_FORM_3" gives "MY_FORM" and 3.
  const size_t underscore = name.rfind(u'_');
  if (underscore == String::npos) return std::nullopt;
  const String digits = name.substr(underscore + 1);
  // As std::to_string writes a number from 1 up: no sign, no leading zero, within int.
  if (digits.empty() || digits.size() > 9 || digits[0] == u'0') return std::nullopt;
  int number = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // Nine digits reach at most 999999999, which a 32-bit int holds.
    number = number * 10 + (c - u'0');
  }
  return std::pair{name.substr(0, underscore), number};
}

}  // namespace forms
