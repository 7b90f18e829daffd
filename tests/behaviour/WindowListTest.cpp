// The window list: Button1 opens listed windows, Button2 reports every entry.
#include "Program.h"

TEST_F(ProgramTest, Button2RightAfterStartAppendsNothing) {
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"Memo1");
}

TEST_F(ProgramTest, EntriesOfClosedWindowsStillReportAssigned) {
  for (int i = 0; i < 3; ++i) Open(Form1->Button1);
  ASSERT_EQ(SecondaryWindows().size(), 3u);
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"Memo1\r\n真\r\n真\r\n真");

  CloseByButton(SecondaryWindows()[1]);
  EXPECT_EQ(SecondaryWindows().size(), 2u);
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"Memo1\r\n真\r\n真\r\n真\r\n真\r\n真\r\n真");
  // The single reference went with the closed window all the same.
  EXPECT_EQ(Report(), u"假");
}

TEST_F(ProgramTest, ReportsGoAfterWhateverTheUserTyped) {
  Open(Form1->Button1);
  driver::Activate(Form1);
  Form1->Memo1->SetFocus();

  // Emptied by the user: the line is followed by a line break.
  driver::ClearFocusedMemo();
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"真\r\n");
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"真\r\n真\r\n");

  // Typed text without a line break at its end: a break goes before the line.
  Form1->Memo1->SetFocus();
  driver::TypeText(u"abc");
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"真\r\n真\r\nabc\r\n真");

  // Text ended with Shift+Return ends in a line break as with Return: the line goes on the
  // new line, followed by a break, with no empty line before it.
  Form1->Memo1->SetFocus();
  driver::TypeText(u"x");
  driver::PressKey(forms::Key::Enter, {.Shift = true});
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"真\r\n真\r\nabc\r\n真x\r\n真\r\n");
}

TEST_F(ProgramTest, AReportShowsWithoutAnythingTouchingTheMemo) {
  // One stale entry, and no secondary window in front of the memo. The main window is made
  // active while the secondary one still stands, and the secondary one then closes behind it,
  // so that nothing here waits on the window manager's choice of a window to activate when
  // the active one goes.
  Open(Form1->Button1);
  driver::Activate(Form1);
  TForm2* window = Newest();
  window->Close();
  driver::WaitUntil(
      [window] {
        const std::vector<TForm2*> open = SecondaryWindows();
        return std::find(open.begin(), open.end(), window) == open.end();
      },
      "the closed window to be destroyed");
  ASSERT_EQ(driver::ActiveWindowForm(), Form1);
  // No caret blinking in the memo: the focus rests on a button.
  Form1->Button1->SetFocus();
  driver::ProcessEvents();
  const std::uint64_t before = driver::ShownPixels(Form1->Memo1);
  // The handler alone, as a click runs it: nothing reads the memo or sends it anything after.
  Form1->Button2Click(nullptr);
  driver::WaitUntil([&] { return driver::ShownPixels(Form1->Memo1) != before; },
                    "the memo to show the report on screen");
  EXPECT_EQ(MemoText(), u"Memo1\r\n真");
}

TEST_F(ProgramTest, Button1DoesNotTouchTheSingleReference) {
  Open(Form1->Button3);
  Open(Form1->Button1);
  Open(Form1->Button1);
  EXPECT_EQ(Report(), u"真");
  CloseByButton(Newest());
  EXPECT_EQ(Report(), u"假");
  Open(Form1->Button2);
  EXPECT_EQ(MemoText(), u"Memo1\r\n真\r\n真");
}

TEST_F(ProgramTest, UndoDoesNotTakeAReportBack) {
  Open(Form1->Button1);
  driver::Activate(Form1);
  Form1->Memo1->SetFocus();
  driver::TypeText(u"abc");
  Open(Form1->Button2);
  ASSERT_EQ(MemoText(), u"abcMemo1\r\n真");
  driver::Activate(Form1);
  Form1->Memo1->SetFocus();
  driver::Undo();
  driver::ProcessEvents();
  // The report stays; what the user typed may go.
  EXPECT_NE(MemoText().find(u"\r\n真"), String::npos) << forms::ToUtf8(MemoText());
}
