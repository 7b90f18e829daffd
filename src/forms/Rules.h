// The platform's rules that do not depend on any window system, kept in one place so that
// every backend follows them alike and tests can check them as tables.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "System.h"
#include "WsMonitors.h"

namespace forms {

// "Orvex" from "ORVEX.exe": cut at the first '.', everything after the first character
// lower-cased by the given mapping.
String TitleFromFileName(const String& fileName, const std::function<String(const String&)>& lower);

// The text Lines.Add appends to a memo whose text is empty or ends in a line break (true),
// or ends in anything else (false). Line breaks are "\r\n".
String LineToAppend(bool emptyOrEndsInLineBreak, const String& line);

// The text with each line break a toolkit may store ("\n" alone, U+2028 as Shift+Return
// types it, U+2029 between paragraphs) written as "\r\n"; "\r\n" stays as it is.
String CrLfLineBreaks(std::u16string_view text);

// True when the text is empty or ends in "\r\n".
bool EmptyOrEndsInLineBreak(std::u16string_view text);

// The message of the event loop's error box: a full stop is added when the last character
// comes after '.' in character order; an empty message stays empty.
String ErrorBoxMessage(const String& message);

// "System Error.  Code: %d.\r\n%s%s" filled in for a failure of the window system.
String OSErrorMessage(unsigned errorCode, const String& systemText);

// The text of the box shown when the program fails before its event loop runs:
// "Exception %s in module %s at %p.\r\n%s%s\r\n", the address as hexDigits hex digits and
// a full stop after a message that is not empty and does not already end in one.
String StartupErrorText(std::string_view className, const String& moduleName,
                        std::uintptr_t address, const String& message, int hexDigits);

// The layout a user pastes after Ctrl+C in a message box.
String BoxClipboardText(const String& caption, const String& text,
                        const std::vector<String>& buttons);

// Which face draws a control's text where the window system gives a control one face, not a
// face per character: the control's own face, or the fallback face the program carries (which
// has the report texts "真" and "假" and the printable ASCII characters). Tallied over the text
// as it arrives, from the two faces' answers whether they have a glyph for each UTF-16 unit.
struct GlyphTally {
  size_t OwnMissing = 0;       // characters the control's own face has no glyph for
  size_t FallbackMissing = 0;  // characters the fallback face has no glyph for
  // Counts the text's characters without a glyph in each face; ownHas and fallbackHas answer
  // for each unit of the text. Control characters (line breaks, tabs) draw nothing and are not
  // counted.
  void Add(std::u16string_view text, const std::vector<bool>& ownHas,
           const std::vector<bool>& fallbackHas);
  // The fallback face when it leaves fewer characters without a glyph than the control's own
  // face: a text the own face draws whole stays in it, and so does one neither face helps.
  bool UseFallback() const { return FallbackMissing < OwnMissing; }
};

// A length designed at designDpi, at the given DPI, rounded half away from zero.
int ScaleForDpi(int value, int dpi, int designDpi = 96);

// Where a window placed on one monitor goes when it is shown while the active window is on
// another: same offset from the monitor's top left corner, pulled back left and up so its
// right and bottom edges stay on the monitor (full areas, not work areas).
TRect PlaceOnMonitor(const TRect& window, const TRect& placedMonitor, const TRect& activeMonitor);

// The monitor a window with no other to go by appears on: the primary one, or the first
// where none is marked so; an empty list gives an empty monitor.
MonitorInfo PrimaryMonitor(const std::vector<MonitorInfo>& monitors);

// The box of the given size centred in an area.
TPoint CentreIn(const TRect& area, TSize box);

// A component name folded for comparison: names differ only where their folds differ
// (ASCII letters fold to upper case, everything else stays).
String FoldName(String name);

// "Form2", or "Form2_1", "Form2_2", ...: the first name the predicate does not report taken.
String UniqueName(const String& base, const std::function<bool(const String&)>& taken);
// The same, with the numbers tried from `from` upward: every number below it is known to be
// taken. A number given out moves `from` past it, so that many windows bearing one base name
// are named without trying every number each time.
String UniqueName(const String& base, const std::function<bool(const String&)>& taken, int& from);
// The base and the number of a name as UniqueName writes them ("Form2_3": "Form2" and 3), or
// nothing for a name it would not write so.
std::optional<std::pair<String, int>> NumberedName(const String& name);

}  // namespace forms
