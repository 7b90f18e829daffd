// The memo as a person meets it: typing and Return, long lines wrapped, no scroll bars, its
// border and colour, no length limit, where the caret and the view are after a report, and
// the caret kept where it was when the window is activated again.
#include <cstdio>

#include "Program.h"

using forms::Key;

namespace {

TPoint At(int index) { return driver::MemoCharacterAt(Form1->Memo1, index); }

// Whether the character at the index is shown within the memo's text area.
bool InView(int index) {
  const TPoint p = At(index);
  const TSize view = driver::MemoView(Form1->Memo1);
  return p.X >= 0 && p.X < view.cx && p.Y >= 0 && p.Y < view.cy;
}

// Report lines, added as Button2 adds them, and put on screen.
void AddLines(int count, const String& line) {
  for (int i = 0; i < count; ++i) Form1->Memo1->Lines->Add(line);
  driver::ProcessEvents();
}

std::string Hex(std::uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06X", colour);
  return text;
}

}  // namespace

TEST_F(ProgramTest, TypingGoesIntoTheMemoAndReturnStartsANewLine) {
  ASSERT_EQ(driver::FocusedControl(), Form1->Memo1);
  driver::TypeText(u"ab");
  driver::PressKey(Key::Enter);
  driver::TypeText(u"cd");
  EXPECT_EQ(MemoText(), u"ab\r\ncdMemo1");
  EXPECT_EQ(driver::FocusedControl(), Form1->Memo1);
  EXPECT_TRUE(SecondaryWindows().empty());
}

// Only the first activation puts the caret at the start: when the main window is activated
// again, the focus goes back to the memo and the caret to where the user left it, and typing
// goes in there.
TEST_F(ProgramTest, TheCaretStaysWhereItWasWhenTheWindowIsActivatedAgain) {
  driver::Click(Form1->Button3);
  ASSERT_EQ(SecondaryWindows().size(), 1u);
  TForm2* other = Newest();
  AwaitActive(other);
  driver::Activate(Form1);
  AwaitActive(Form1);
  driver::Click(Form1->Memo1);
  ASSERT_EQ(driver::FocusedControl(), Form1->Memo1);
  driver::PressKey(Key::Right);  // from wherever the click left it, towards the end,
  driver::PressKey(Key::Left);   // then one back: inside the text, not at its start
  driver::PressKey(Key::Left);
  driver::ProcessEvents();
  const int caret = driver::MemoSelection(Form1->Memo1).first;
  ASSERT_GT(caret, 0) << "the caret did not leave the start; the test would show nothing";

  driver::Activate(other);
  AwaitActive(other);
  driver::Activate(Form1);
  AwaitActive(Form1);
  EXPECT_EQ(driver::FocusedControl(), Form1->Memo1);
  EXPECT_EQ(driver::MemoSelection(Form1->Memo1), (std::pair<int, int>{caret, 0}));
  driver::TypeText(u"X");
  const String before = u"Memo1";
  EXPECT_EQ(MemoText(), before.substr(0, static_cast<size_t>(caret)) + u"X" +
                            before.substr(static_cast<size_t>(caret)));
}

TEST_F(ProgramTest, ALongLineWrapsInsteadOfRunningOutOfSight) {
  ASSERT_EQ(driver::FocusedControl(), Form1->Memo1);
  String line;
  for (int i = 0; i < 12; ++i) line += u"wrapping words ";
  line += u"end";
  driver::TypeText(line);
  ASSERT_EQ(MemoText(), line + u"Memo1");
  const int last = static_cast<int>(line.size()) - 1;
  // Both ends of the line are in sight, the end on a line further down.
  EXPECT_TRUE(InView(0)) << "the line's start at " << At(0).X << "," << At(0).Y;
  EXPECT_TRUE(InView(last)) << "the line's end at " << At(last).X << "," << At(last).Y;
  EXPECT_GT(At(last).Y, At(0).Y) << "the line runs on without wrapping";
}

TEST_F(ProgramTest, NoScrollBarAppearsHoweverMuchTheMemoHolds) {
  EXPECT_FALSE(driver::ShowsScrollBar(Form1->Memo1)) << "at the start";
  // Many more lines than the memo shows, and a word far wider than the memo.
  AddLines(100, u"真");
  Form1->Memo1->Lines->Add(String(300, u'x'));
  const int last = static_cast<int>(MemoText().size()) - 1;
  driver::WaitUntil([last] { return InView(last); }, "the memo to show its last line");
  EXPECT_FALSE(driver::ShowsScrollBar(Form1->Memo1)) << "with 102 lines";
}

TEST_F(ProgramTest, AfterEachReportLineTheCaretIsAtTheEndAndTheLineInView) {
  // As after a click on Button2: the focus on a button, the memo showing its first lines.
  Form1->Button2->SetFocus();
  AddLines(60, u"真");
  int length = static_cast<int>(MemoText().size());
  EXPECT_EQ(driver::MemoSelection(Form1->Memo1), (std::pair<int, int>{length, 0}));
  EXPECT_TRUE(InView(length - 1)) << "the last line at " << At(length - 1).Y << ", the memo "
                                  << driver::MemoView(Form1->Memo1).cy << " high";
  EXPECT_FALSE(InView(0)) << "60 lines fit in the memo: the test shows nothing";

  // The user goes back to the start and selects the first line; the next line comes into view
  // all the same.
  Form1->Memo1->SetFocus();
  Form1->Memo1->SetCaret(0);
  driver::PressKey(Key::Right, {.Shift = true});
  driver::ProcessEvents();
  ASSERT_TRUE(InView(0));
  AddLines(1, u"假");
  length = static_cast<int>(MemoText().size());
  ASSERT_TRUE(MemoText().ends_with(u"\r\n假"));
  EXPECT_EQ(driver::MemoSelection(Form1->Memo1), (std::pair<int, int>{length, 0}));
  EXPECT_TRUE(InView(length - 1)) << "the new line at " << At(length - 1).Y << ", the memo "
                                  << driver::MemoView(Form1->Memo1).cy << " high";
}

TEST_F(ProgramTest, TheMemoTakesTextFarBeyondTheEditControlsUsualLimit) {
  // Over 40,000 characters in report lines, then more typed by the user at their end: the
  // Windows edit control takes some 30,000 unless told otherwise.
  const String line(38, u'x');
  AddLines(1000, line);
  const size_t reported = 5 + 1000 * (2 + line.size());
  ASSERT_GT(reported, 40000u);
  EXPECT_EQ(MemoText().size(), reported);
  Form1->Memo1->SetFocus();
  driver::TypeText(u"typed");
  EXPECT_EQ(MemoText().size(), reported + 5);
  EXPECT_TRUE(MemoText().ends_with(line + u"typed"));
}

TEST_F(ProgramTest, TheMemoHasASunkenBorderAndTheSystemsWindowColour) {
  EXPECT_EQ(driver::BorderOf(Form1->Memo1), driver::Border::Sunken);
  const std::uint32_t window = driver::SystemColour(forms::SystemColor::Window);
  ASSERT_NE(window, driver::SystemColour(forms::SystemColor::BtnFace))
      << "the system's window and button colours are the same here: the test shows nothing";
  if (!driver::WaitUntil([window] { return driver::ShownColourInCorner(Form1->Memo1) == window; },
                         "the memo to show the system's window colour " + Hex(window)))
    ADD_FAILURE() << "it shows " << Hex(driver::ShownColourInCorner(Form1->Memo1));
}
