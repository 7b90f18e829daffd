// The platform's window-system-free rules, case by case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string_view>

#include "Platform.h"
#include "Rules.h"

using namespace forms;

TEST(Title, FromTheExecutablesFileName) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Orvex", u"Orvex"},
      {u"ORVEX", u"Orvex"},
      {u"orvex.bin", u"orvex"},
      {u"ORVEX.EXE", u"Orvex"},
      {u".hidden", u""},
      {u"", u""},
      {u"ÉCOLE.X", u"École"},
      {u"a.b.c", u"a"},
      {u"ΣΟΦΙΑ", u"Σοφια"},
      {u"x", u"x"},
      {u"My Program.exe", u"My program"},
      {u"ORVEXI", u"Orvexi"},
  };
  for (const auto& [file, title] : cases)
    EXPECT_EQ(TitleFromFileName(file, platform::LowerCase), title) << ToUtf8(file);
}

#ifndef _WIN32
// The title is lower-cased by Unicode's mapping alone, whatever locale the environment names:
// the table above is run again under LC_ALL=C, with no locale set at all, and under a Turkish
// locale, where the environment's own mapping turns I into a dotless ı.
TEST(Title, WhateverTheLocaleOfTheEnvironment) {
  const char* named = std::getenv("ORVEX_TEST_LOCALE");
  if (!named) GTEST_SKIP() << "run by the core.title-in-locale tests, which set a locale";
  std::locale environment;
  try {
    environment = std::locale("");
  } catch (const std::runtime_error& e) {
    FAIL() << "the environment's locale (" << named << ") cannot be loaded: " << e.what();
  }
  if (std::string_view(named) == "tr_TR.UTF-8") {
    ASSERT_EQ(std::use_facet<std::ctype<wchar_t>>(environment).tolower(L'I'), L'\u0131')
        << "the Turkish locale does not turn I into ı here; this run would prove nothing";
  }
  const char16_t* files[] = {u"ORVEXI", u"ΣΟΦΙΑ", u"ÉCOLE.X", u"IIII"};
  const char16_t* titles[] = {u"Orvexi", u"Σοφια", u"École", u"Iiii"};
  for (size_t i = 0; i < std::size(files); ++i)
    EXPECT_EQ(TitleFromFileName(files[i], platform::LowerCase), titles[i])
        << ToUtf8(files[i]) << " under " << named;
}
#endif

TEST(LinesAdd, DependsOnHowTheTextEnds) {
  struct Case {
    const char16_t* text;
    const char16_t* after;
  };
  const Case cases[] = {
      {u"", u"真\r\n"},
      {u"Memo1", u"Memo1\r\n真"},
      {u"Memo1\r\n", u"Memo1\r\n真\r\n"},
      {u"a\r\nb", u"a\r\nb\r\n真"},
      {u"ends in a lone line feed\n", u"ends in a lone line feed\n\r\n真"},
      {u"\r\n", u"\r\n真\r\n"},
  };
  for (const Case& c : cases) {
    const String text = c.text;
    EXPECT_EQ(text + LineToAppend(EmptyOrEndsInLineBreak(text), u"真"), c.after) << ToUtf8(text);
  }
}

TEST(LinesAdd, EveryStoredLineBreakCountsAsOne) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"", u""},
      {u"a\nb", u"a\r\nb"},
      {u"a\r\nb", u"a\r\nb"},
      {u"a\u2028", u"a\r\n"},  // Shift+Return
      {u"a\u2029b", u"a\r\nb"},
      {u"\n\n", u"\r\n\r\n"},
      {u"a\r", u"a\r"},
  };
  for (const auto& [stored, core] : cases)
    EXPECT_EQ(CrLfLineBreaks(stored), core) << ToUtf8(stored);
  // Whatever the toolkit stores, a text ending in a typed line break ends in one.
  EXPECT_TRUE(EmptyOrEndsInLineBreak(CrLfLineBreaks(u"x\u2028")));
}

TEST(ErrorBox, AddsAFullStopAfterCharactersThatSortAfterIt) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"Out of memory", u"Out of memory."},
      {u"Done.", u"Done."},
      {u"", u""},
      {u"Why?", u"Why?."},   // '?' comes after '.'
      {u"Oops!", u"Oops!"},  // '!' comes before '.'
      {u"a,", u"a,"},
      {u"x-", u"x-"},
      {u"path/", u"path/."},
      {u"Code 5", u"Code 5."},
      {u"假", u"假."},
  };
  for (const auto& [message, shown] : cases) EXPECT_EQ(ErrorBoxMessage(message), shown);
}

TEST(ErrorBox, SystemErrorText) {
  EXPECT_EQ(OSErrorMessage(1400, u"Invalid window handle."),
            u"System Error.  Code: 1400.\r\nInvalid window handle.");
  EXPECT_EQ(OSErrorMessage(0, u""), u"System Error.  Code: 0.\r\n");
}

TEST(StartupErrorBox, TextWithTheModuleAndTheAddressInHex) {
  struct Case {
    const char* className;
    std::uintptr_t address;
    const char16_t* message;
    int digits;
    const char16_t* text;
  };
  const Case cases[] = {
      // The 32-bit build's eight digits.
      {"EOutOfMemory", 0x1A2B, u"Out of memory", 8,
       u"Exception EOutOfMemory in module Orvex.exe at 00001A2B.\r\nOut of memory.\r\n"},
      {"EOSError", 0x0042F3C1, u"System Error.  Code: 1816.\r\nNot enough quota.", 8,
       u"Exception EOSError in module Orvex.exe at 0042F3C1.\r\n"
       u"System Error.  Code: 1816.\r\nNot enough quota.\r\n"},
      {"Exception", 0xFFFFFFFF, u"", 8,
       u"Exception Exception in module Orvex.exe at FFFFFFFF.\r\n\r\n"},
      // A full stop after any other last character, unlike the event loop's box.
      {"Exception", 0x10, u"Ends in a comma,", 8,
       u"Exception Exception in module Orvex.exe at 00000010.\r\nEnds in a comma,.\r\n"},
      {"Exception", 0x10, u"Loud!", 8,
       u"Exception Exception in module Orvex.exe at 00000010.\r\nLoud!.\r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartupErrorText(c.className, u"Orvex.exe", c.address, c.message, c.digits), c.text)
        << c.className << " " << ToUtf8(c.message);
#if UINTPTR_MAX > 0xFFFFFFFFu
  // The 64-bit build's sixteen.
  EXPECT_EQ(
      StartupErrorText("EOutOfMemory", u"Orvex.exe", 0x140005DF9, u"Out of memory", 16),
      u"Exception EOutOfMemory in module Orvex.exe at 0000000140005DF9.\r\nOut of memory.\r\n");
#endif
}

TEST(MessageBox, ClipboardLayout) {
  EXPECT_EQ(BoxClipboardText(u"Orvex", u"真", {u"OK"}),
            u"---------------------------\r\nOrvex\r\n---------------------------\r\n真\r\n"
            u"---------------------------\r\nOK   \r\n---------------------------\r\n");
  EXPECT_EQ(BoxClipboardText(u"T", u"a\r\nb", {u"Yes", u"No"}),
            u"---------------------------\r\nT\r\n---------------------------\r\na\r\nb\r\n"
            u"---------------------------\r\nYes   No   \r\n---------------------------\r\n");
}

TEST(Placement, KeepsTheOffsetAndPullsBackRightAndBottomEdges) {
  const TRect left = Bounds(0, 0, 1920, 1080);
  const TRect right = Bounds(1920, 0, 1280, 1024);
  const TRect above = Bounds(200, -768, 1024, 768);
  struct Case {
    const char* name;
    TRect window, placed, active, expected;
  };
  const Case cases[] = {
      {"offset kept", Bounds(100, 50, 365, 216), left, right, Bounds(2020, 50, 365, 216)},
      {"pulled left", Bounds(1700, 50, 365, 216), left, right, Bounds(2835, 50, 365, 216)},
      {"pulled up", Bounds(100, 900, 365, 216), left, right, Bounds(2020, 808, 365, 216)},
      {"pulled up and left", Bounds(1800, 1000, 365, 216), left, above,
       Bounds(859, -216, 365, 216)},
      {"back to the first", Bounds(2020, 50, 365, 216), right, left, Bounds(100, 50, 365, 216)},
      // Larger than the monitor: only the right and bottom edges are pulled back.
      {"too large", Bounds(10, 10, 1400, 1100), left, right, Bounds(1800, -76, 1400, 1100)},
      {"negative offset", Bounds(-20, -10, 365, 216), left, right, Bounds(1900, -10, 365, 216)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceOnMonitor(c.window, c.placed, c.active), c.expected) << c.name;
}

TEST(Placement, TheMonitorMarkedPrimaryOrElseTheFirst) {
  const MonitorInfo left{Bounds(-1280, 0, 1280, 1024), Bounds(-1280, 0, 1280, 984), 96, false};
  const MonitorInfo main{Bounds(0, 0, 1920, 1080), Bounds(0, 0, 1920, 1040), 144, true};
  const MonitorInfo right{Bounds(1920, 0, 1920, 1080), Bounds(1920, 0, 1920, 1080), 96, false};
  struct Case {
    const char* name;
    std::vector<MonitorInfo> monitors;
    TRect expected;
  };
  const Case cases[] = {
      {"primary listed last", {left, right, main}, main.Bounds},
      {"primary left of the origin", {right, {left.Bounds, left.WorkArea, 96, true}}, left.Bounds},
      {"none marked", {right, left}, right.Bounds},
      {"none at all", {}, TRect{}},
  };
  for (const Case& c : cases) EXPECT_EQ(PrimaryMonitor(c.monitors).Bounds, c.expected) << c.name;
}

TEST(UniqueNames, FirstFreeNumberIgnoringCase) {
  struct Case {
    std::vector<String> taken;
    const char16_t* expected;
  };
  const Case cases[] = {
      {{}, u"Form2"},
      {{u"Form2"}, u"Form2_1"},
      {{u"FORM2"}, u"Form2_1"},
      {{u"form2", u"Form2_1", u"FORM2_2"}, u"Form2_3"},
      {{u"Form2", u"Form2_2"}, u"Form2_1"},
      {{u"Form2_1"}, u"Form2"},
  };
  for (const Case& c : cases) {
    // Taken as the form registry takes it: by the folded name.
    auto taken = [&](const String& name) {
      for (const String& t : c.taken)
        if (FoldName(t) == FoldName(name)) return true;
      return false;
    };
    EXPECT_EQ(UniqueName(u"Form2", taken), c.expected);
  }
}

// Many windows of one base: the search starts where the last one ended, and a number given
// back lowers the start again, so the first free number is still the one given out.
TEST(UniqueNames, TheSearchStartFollowsNumbersGivenOutAndBack) {
  std::vector<String> names{u"Form2"};
  auto taken = [&](const String& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  int from = 1;
  for (int i = 1; i <= 3; ++i) names.push_back(UniqueName(u"Form2", taken, from));
  EXPECT_EQ(names, (std::vector<String>{u"Form2", u"Form2_1", u"Form2_2", u"Form2_3"}));
  EXPECT_EQ(from, 4);
  // Form2_2 goes: the registry lowers the start to its number.
  std::erase(names, u"Form2_2");
  from = std::min(from, NumberedName(u"Form2_2")->second);
  EXPECT_EQ(UniqueName(u"Form2", taken, from), u"Form2_2");
  EXPECT_EQ(from, 3);
  // The base name itself is always tried first and leaves the start alone.
  std::erase(names, u"Form2");
  EXPECT_EQ(UniqueName(u"Form2", taken, from), u"Form2");
  EXPECT_EQ(from, 3);
}

TEST(UniqueNames, NumberedNamesAreThoseUniqueNameWrites) {
  using Split = std::optional<std::pair<String, int>>;
  const std::pair<const char16_t*, Split> cases[] = {
      {u"FORM2_3", Split{{u"FORM2", 3}}},
      {u"A_B_12", Split{{u"A_B", 12}}},
      {u"_7", Split{{u"", 7}}},
      {u"FORM2_999999999", Split{{u"FORM2", 999999999}}},
      {u"FORM2", std::nullopt},
      {u"FORM2_", std::nullopt},
      {u"FORM2_0", std::nullopt},
      {u"FORM2_03", std::nullopt},
      {u"FORM2_1A", std::nullopt},
      {u"FORM2_-1", std::nullopt},
      {u"FORM2_1234567890", std::nullopt},  // beyond what the search reaches
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(NumberedName(name), expected) << forms::ToUtf8(name);
}

TEST(UniqueNames, OnlyAsciiLettersFold) {
  const std::tuple<const char16_t*, const char16_t*, bool> cases[] = {
      {u"Form2", u"FORM2", true},    {u"form2_1", u"Form2_1", true},
      {u"Form2", u"Form2_1", false}, {u"Form2", u"Form3", false},
      {u"é", u"É", false},           {u"Form_", u"FORM_", true},
      {u"Form[", u"Form{", false},   {u"", u"", true},
  };
  for (const auto& [a, b, same] : cases)
    EXPECT_EQ(FoldName(a) == FoldName(b), same) << forms::ToUtf8(a) << " / " << forms::ToUtf8(b);
}

// System texts arrive as UTF-8 (error texts in many languages); the core holds UTF-16.
TEST(Text, Utf8AndUtf16EachWay) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"Orvex", u"Orvex"},
      {"\xC3\xA9t\xC3\xA9 \xC3\xBC", u"\u00E9t\u00E9 \u00FC"},  // two bytes each
      {"\xE7\x9C\x9F\xE5\x81\x87", u"\u771F\u5047"},            // three bytes each
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                      // four bytes, a surrogate pair
      {"", u""},
  };
  for (const auto& [utf8, utf16] : cases) {
    EXPECT_EQ(FromUtf8(utf8), utf16) << utf8;
    EXPECT_EQ(ToUtf8(utf16), utf8) << utf8;
  }
}

TEST(Scaling, DesignedLengthsAtOtherDpis) {
  const std::tuple<int, int, int> cases[] = {
      {447, 96, 447}, {447, 144, 671}, {447, 192, 894}, {201, 144, 302},
      {75, 120, 94},  {11, 144, 17},   {25, 144, 38},   {-11, 144, -17},
  };
  for (const auto& [value, dpi, expected] : cases)
    EXPECT_EQ(ScaleForDpi(value, dpi), expected) << value << " at " << dpi;
}

TEST(Faces, TheFallbackFaceDrawsATextWhenItLeavesFewerCharactersWithoutAGlyph) {
  // The faces by what they have: a Latin face (ASCII and the Latin letters after it), a face
  // with Chinese characters as well, and the program's fallback face (the reports and ASCII).
  const auto ascii = [](char16_t c) { return c >= u' ' && c < u'\x7F'; };
  const auto latin = [&](char16_t c) { return ascii(c) || (c >= u'\xA0' && c < u'\x250'); };
  const auto withChinese = [&](char16_t c) {
    return latin(c) || (c >= u'\x4E00' && c <= u'\x9FFF');
  };
  const auto fallback = [&](char16_t c) { return ascii(c) || c == u'真' || c == u'假'; };
  const auto answers = [](std::u16string_view text, const auto& has) {
    std::vector<bool> result;
    for (char16_t c : text) result.push_back(has(c));
    return result;
  };
  struct Case {
    std::vector<std::u16string_view> texts;  // as they arrive, one after the other
    bool ownHasChinese;
    bool fallback;
  };
  const Case cases[] = {
      {{u"Memo1"}, false, false},
      {{u"真"}, false, true},
      {{u"假"}, false, true},
      {{u"Memo1", u"\r\n真"}, false, true},      // line breaks count for neither face
      {{u"Memo1\r\n真\r\n假"}, true, false},     // the own face has them all
      {{u"\uE000"}, false, false},               // neither has it: the own face stays
      {{u"\u00E9真"}, false, false},             // one lost either way: the own face stays
      {{u"\u00E9", u"真", u"假"}, false, true},  // the fallback face loses fewer
      {{u"\t真"}, false, true},
  };
  for (const Case& c : cases) {
    GlyphTally tally;
    std::u16string all;
    for (std::u16string_view text : c.texts) {
      tally.Add(text, c.ownHasChinese ? answers(text, withChinese) : answers(text, latin),
                answers(text, fallback));
      all += text;
    }
    EXPECT_EQ(tally.UseFallback(), c.fallback) << ToUtf8(all);
  }
}
