// The main window: its layout, the single reference and its message box, the keyboard.
#include "Program.h"
#include "Rules.h"
#include "SysUtils.h"

using driver::Dismiss;
using forms::Key;

namespace {

// Asks the window system for the bounds through the native handle instead of reading the object's
// own properties, so the layout tests compare what was really applied. The control must already
// have its native window.
TRect BoundsOf(TWinControl* control) { return forms::Ws().Windows.GetBounds(control->Handle()); }

}  // namespace

TEST_F(ProgramTest, StartsWithTheMainWindowOnlyAsDesigned) {
  // The count has to be asserted, not just expected: with an empty list the index on the next line
  // would read out of range.
  ASSERT_EQ(forms::LiveForms().size(), 1u);
  EXPECT_EQ(forms::LiveForms()[0], Form1);
  EXPECT_TRUE(driver::IsOnScreen(Form1));
  EXPECT_EQ(Form1->Caption(), u"Form1");
  // The caption is checked twice, once as the form's property and once as the native window's
  // text, so a caption that never reached the window is noticed.
  EXPECT_EQ(forms::Ws().Controls.Text(Form1->Handle()), u"Form1");
  EXPECT_EQ(MemoText(), u"Memo1");
  EXPECT_TRUE(SecondaryWindows().empty());

  // Just the size is compared; where the window stands on the screen is left open.
  const TRect client = BoundsOf(Form1);
  EXPECT_EQ(client.Width(), 447);
  EXPECT_EQ(client.Height(), 201);
  struct Expected {
    TWinControl* control;
    TRect bounds;
    String text;
  };
  // Bounds takes left, top, width and height, not two corners: Button1 runs from 320 to 409 across
  // and from 24 to 49 down. The memo's height of 201 is the full client height checked above.
  const Expected controls[] = {
      {Form1->Memo1, Bounds(0, 0, 281, 201), u"Memo1"},
      {Form1->Button1, Bounds(320, 24, 89, 25), u"Button1"},
      {Form1->Button2, Bounds(320, 64, 89, 25), u"Button2"},
      {Form1->Button3, Bounds(320, 128, 89, 25), u"Button3"},
      {Form1->Button4, Bounds(320, 159, 75, 25), u"Button4"},
  };
  for (const Expected& e : controls) {
    // Named in each check (no SCOPED_TRACE: see tests/support/TestMain.cpp).
    const std::string name = forms::ToUtf8(e.text);
    EXPECT_EQ(BoundsOf(e.control), e.bounds) << name;
    // The text is read back from the native control, which must show the same string as the table
    // gives.
    const forms::Handle h = e.control->Handle();
    EXPECT_EQ(forms::Ws().Controls.Text(h), e.text) << name;
    // Characters 11 pixels high at the 96 dpi the suites run at, whatever the face's leading.
    EXPECT_EQ(driver::CharacterHeight(e.control), 11) << name;
  }
}

// The memo's height follows the client height while its width stays 281, and the buttons checked
// keep their designed places. Bounds are read again after each resize, first to a smaller window
// than designed and then to a larger one.
TEST_F(ProgramTest, ResizingStretchesTheMemoDownOnlyAndLeavesTheButtons) {
  // The window manager carries out a resize when it comes to it.
  const auto resizedTo = [](int width, int height) {
    forms::Ws().Windows.ResizeClient(Form1->Handle(), width, height);
    // The layout may be checked only once the window reports the requested size; before that the
    // memo's old bounds could still be in place.
    driver::WaitUntil(
        [=] {
          const TRect client = BoundsOf(Form1);
          return client.Width() == width && client.Height() == height;
        },
        "Form1 to take its new size");
  };
  // At 300 by 120 Button4, at 320 across and 159 down, lies wholly outside the client area, and it
  // must still not be moved or shrunk.
  resizedTo(300, 120);
  EXPECT_EQ(BoundsOf(Form1->Memo1), Bounds(0, 0, 281, 120));
  EXPECT_EQ(BoundsOf(Form1->Button4), Bounds(320, 159, 75, 25));
  // Growing from 120 to 400 passes the designed 201, so the memo has to follow the height both
  // ways, not just return to its first size.
  resizedTo(600, 400);
  EXPECT_EQ(BoundsOf(Form1->Memo1), Bounds(0, 0, 281, 400));
  EXPECT_EQ(BoundsOf(Form1->Button1), Bounds(320, 24, 89, 25));
}

// What Button4 reports after a sequence of steps.
enum class Step { Button1, Button3, CloseNewest, CloseOldest, CloseNewestByCloseBox };

// One row of the table: the steps are carried out in order, then the report and the number of
// secondary windows still open are compared. The name becomes part of the test's name, so it must
// be unique and made of letters, digits or underscores.
struct ReportCase {
  const char* name;
  std::vector<Step> steps;
  const char16_t* report;
  size_t windowsLeft;
};

class SingleReference : public ProgramTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(SingleReference, Button4ReportsWhetherForm2IsAssigned) {
  for (Step step : GetParam().steps) {
    switch (step) {
      case Step::Button1: Open(Form1->Button1); break;
      case Step::Button3: Open(Form1->Button3); break;
      // Newest and Oldest are looked up when the step runs, so they mean the windows open at that
      // moment. After Button3 and then Button1, the newest is the one Button1 opened.
      case Step::CloseNewest: CloseByButton(Newest()); break;
      case Step::CloseOldest: CloseByButton(Oldest()); break;
      case Step::CloseNewestByCloseBox:
        driver::RequestClose(Newest());
        // The request is followed by a round of event processing so that the close has been dealt
        // with before the next step or the report.
        driver::ProcessEvents();
        break;
    }
  }
  EXPECT_EQ(Report(), GetParam().report);
  // The count is checked apart from the report because the two can disagree: in TwoThenOlderClosed
  // a window is still open while the report is 假.
  EXPECT_EQ(SecondaryWindows().size(), GetParam().windowsLeft);
  // Asking does not change the answer.
  EXPECT_EQ(Report(), GetParam().report);
}

// Button3 sets the reference and Button1 does not, so Button1Only reports 假 with one window open.
// In ClosingAListedWindowClears the window closed is the one from Button1, which Form2 never
// referred to; the report still turns to 假 although the window from Button3 remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleReference,
    ::testing::Values(
        ReportCase{"NothingOpened", {}, u"假", 0}, ReportCase{"Button3", {Step::Button3}, u"真", 1},
        ReportCase{"Button3ThenClosed", {Step::Button3, Step::CloseNewest}, u"假", 0},
        ReportCase{"Button3ThenCloseBox", {Step::Button3, Step::CloseNewestByCloseBox}, u"假", 0},
        // Closing the older window clears Form2 although it refers to the newer one.
        ReportCase{
            "TwoThenOlderClosed", {Step::Button3, Step::Button3, Step::CloseOldest}, u"假", 1},
        ReportCase{"Button1Only", {Step::Button1}, u"假", 1},
        ReportCase{"Button3ThenButton1", {Step::Button3, Step::Button1}, u"真", 2},
        ReportCase{"ClosingAListedWindowClears",
                   {Step::Button3, Step::Button1, Step::CloseNewest},
                   u"假",
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReportCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

std::string DismissName(Dismiss how) {
  switch (how) {
    case Dismiss::Ok: return "Ok";
    case Dismiss::Enter: return "Enter";
    case Dismiss::Escape: return "Escape";
    case Dismiss::CloseBox: return "CloseBox";
  }
  // Reached just by a value with no case above; running off the end of a function that returns a
  // value would be undefined.
  return "";
}

// Relies on how GoogleTest prints a BoxStyle. The result goes into test names, so a style has to
// print as letters, digits or underscores.
std::string StyleName(driver::BoxStyle style) { return ::testing::PrintToString(style); }

// A test of a box, run on each style the backend draws boxes in.
template <class Param>
class BoxTest : public ProgramTest, public ::testing::WithParamInterface<Param> {};

using MessageBoxDismissal = BoxTest<std::tuple<driver::BoxStyle, Dismiss>>;

TEST_P(MessageBoxDismissal, BoxIsTheTitledModalOkBoxAndFocusComesBack) {
  const auto [style, how] = GetParam();
  // The style is chosen before anything opens a box. A style the system cannot draw skips the test
  // instead of failing it.
  if (!driver::UseBoxStyle(style))
    GTEST_SKIP() << "the system here draws no " << StyleName(style) << " boxes";
  // Opening a window first does two things: it makes the report 真, and it gives a count of 1
  // against which a click that got through to Button3 would show as 2.
  Open(Form1->Button3);
  // Button4 gets the focus before the box opens, so that the wait at the end can tell whether the
  // focus came back to the same control.
  Form1->Button4->SetFocus();
  driver::Activate(Form1);
  ASSERT_EQ(driver::ActiveWindowForm(), Form1);

  size_t windowsWhileOpen = 0;
  // The first callable opens the box, the last runs while it is up, and the dismissal then closes
  // it. What must be seen during the box's life is therefore stored in windowsWhileOpen and
  // compared afterwards.
  const auto box = driver::WithBox([] { driver::Click(Form1->Button4); }, how,
                                   [&] {
                                     ExpectCentredOnMonitorOf(Form1);
                                     // Every other window is disabled: a click on Button3 opens
                                     // nothing.
                                     driver::Click(Form1->Button3);
                                     windowsWhileOpen = SecondaryWindows().size();
                                   });
  // Without a box the optional is empty, and the checks below would dereference it.
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->Style, style);
  EXPECT_EQ(box->Caption, u"Orvex");
  EXPECT_EQ(box->Text, u"真");
  EXPECT_EQ(box->Icon, driver::Icon::None);
  EXPECT_EQ(box->Buttons, std::vector<String>{u"OK"});
  EXPECT_EQ(box->Owner, Form1);
  EXPECT_TRUE(box->ApplicationModal);
  EXPECT_EQ(windowsWhileOpen, 1u);

  // Activation and focus can return some time after the box has gone, so both are awaited, and
  // they must hold at the same moment.
  driver::WaitUntil(
      [] {
        return driver::ActiveWindowForm() == Form1 && driver::FocusedControl() == Form1->Button4;
      },
      "Form1 to be active again with Button4 focused after the box closed");
  // Counted again after the box has closed: a click on Button3 that was merely held back, not
  // dropped, would open its window by now.
  EXPECT_EQ(SecondaryWindows().size(), 1u);
}

// Every style is paired with the four ways to dismiss, so two styles would give eight tests, each
// named by its style followed by its dismissal.
INSTANTIATE_TEST_SUITE_P(Each, MessageBoxDismissal,
                         ::testing::Combine(::testing::ValuesIn(driver::BoxStyles()),
                                            ::testing::Values(Dismiss::Ok, Dismiss::Enter,
                                                              Dismiss::Escape, Dismiss::CloseBox)),
                         [](const auto& info) {
                           return StyleName(std::get<0>(info.param)) +
                                  DismissName(std::get<1>(info.param));
                         });

using BoxCopy = BoxTest<driver::BoxStyle>;

TEST_P(BoxCopy, CtrlCCopiesTheBoxInTheFamiliarLayout) {
  if (!driver::UseBoxStyle(GetParam()))
    GTEST_SKIP() << "the system here draws no " << StyleName(GetParam()) << " boxes";
  String copied;
  // The copy has to be made in the callable that runs while the box is open. No window was opened
  // in this test, hence the 假 in the expected text.
  const auto box = driver::WithBox([] { driver::Click(Form1->Button4); }, Dismiss::Ok,
                                   [&] { copied = driver::CopyOpenBox(); });
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->Style, GetParam());
  const String rule = u"---------------------------\r\n";
  // Caption, text and button row stand between four rules. The button's caption is followed by
  // three spaces, and every line, the last rule included, ends in a carriage return and line feed.
  EXPECT_EQ(copied, rule + u"Orvex\r\n" + rule + u"假\r\n" + rule + u"OK   \r\n" + rule);
}

INSTANTIATE_TEST_SUITE_P(Each, BoxCopy, ::testing::ValuesIn(driver::BoxStyles()),
                         [](const auto& info) { return StyleName(info.param); });

TEST_F(ProgramTest, FirstActivationFocusesTheMemoWithTheCaretAtTheStart) {
  EXPECT_EQ(driver::ActiveWindowForm(), Form1);
  EXPECT_EQ(driver::FocusedControl(), Form1->Memo1);
  // The pair is the caret's position and the length of the selection, so {0, 0} also says that
  // nothing is selected.
  EXPECT_EQ(driver::MemoSelection(Form1->Memo1), (std::pair<int, int>{0, 0}));
}

TEST_F(ProgramTest, TabAndArrowsMoveTheFocusRoundTheTabOrder) {
  TWinControl* const order[] = {Form1->Memo1, Form1->Button1, Form1->Button2, Form1->Button3,
                                Form1->Button4};
  // The memo has the focus at first, so i Tabs lead to order[i % 5]: the fourth reaches Button4
  // and the fifth wraps to the memo.
  for (int i = 1; i <= 5; ++i) {
    driver::PressKey(Key::Tab);
    EXPECT_EQ(driver::FocusedControl(), order[i % 5]) << "after " << i << " Tab";
  }
  // Starts on the memo, so the first Shift+Tab already wraps back to Button4 and the fifth ends on
  // the memo again.
  for (int i = 4; i >= 0; --i) {
    driver::PressKey(Key::Tab, {.Shift = true});
    EXPECT_EQ(driver::FocusedControl(), order[i]) << "Shift+Tab back to " << i;
  }
  // Besides checking the wrap once more, this leaves the focus on Button4, where the arrow steps
  // below must begin.
  driver::PressKey(Key::Tab, {.Shift = true});
  EXPECT_EQ(driver::FocusedControl(), Form1->Button4) << "Shift+Tab wraps";

  // On buttons the arrows move the focus; in the memo they move the caret.
  const std::pair<Key, TWinControl*> arrows[] = {{Key::Left, Form1->Button3},
                                                 {Key::Up, Form1->Button2},
                                                 {Key::Right, Form1->Button3},
                                                 {Key::Down, Form1->Button4},
                                                 {Key::Down, Form1->Memo1}};
  // Left and Up go back in the tab order, Right and Down go forward. The second Down wraps from
  // Button4 to the memo, which the next loop needs to have the focus.
  for (const auto& [key, expected] : arrows) {
    driver::PressKey(key);
    EXPECT_EQ(driver::FocusedControl(), expected);
  }
  // Every arrow key moves the caret within the memo and leaves the focus there.
  for (const auto& [key, caret] :
       {std::pair{Key::Right, 1}, std::pair{Key::Right, 2}, std::pair{Key::Left, 1},
        std::pair{Key::Down, -1}, std::pair{Key::Up, -1}}) {
    driver::PressKey(key);
    EXPECT_EQ(driver::FocusedControl(), Form1->Memo1) << "the focus left the memo";
    // A caret of -1 marks the steps, Down and Up, for which only the focus is checked and no
    // position is expected.
    if (caret >= 0) {
      EXPECT_EQ(driver::MemoSelection(Form1->Memo1).first, caret);
    }
  }
}

TEST_F(ProgramTest, AButtonShowsOnScreenWhileItHasTheFocus) {
  // Read from the screen: where Enter and Space will land must be visible to a person.
  const std::uint64_t button1 = driver::ShownPixels(Form1->Button1);
  // Both pictures are taken while the memo has the focus, so they show the buttons unfocused and
  // serve as the reference for the waits below.
  const std::uint64_t button2 = driver::ShownPixels(Form1->Button2);
  driver::PressKey(Key::Tab);
  ASSERT_EQ(driver::FocusedControl(), Form1->Button1);
  driver::WaitUntil([&] { return driver::ShownPixels(Form1->Button1) != button1; },
                    "Button1 to look otherwise on screen once it has the focus");
  driver::PressKey(Key::Tab);
  ASSERT_EQ(driver::FocusedControl(), Form1->Button2);
  // Button1 must return to exactly its first picture; merely changing again would not show that
  // the focus mark is gone.
  driver::WaitUntil([&] { return driver::ShownPixels(Form1->Button1) == button1; },
                    "Button1 to look as before once it has lost the focus");
  driver::WaitUntil([&] { return driver::ShownPixels(Form1->Button2) != button2; },
                    "Button2 to look otherwise on screen once it has the focus");
}

TEST_F(ProgramTest, EnterAndSpaceClickTheFocusedButtonAndEscapeDoesNothing) {
  Form1->Button3->SetFocus();
  driver::PressKey(Key::Enter);
  driver::ProcessEvents();
  ASSERT_EQ(SecondaryWindows().size(), 1u);
  // The new window must have become active before Form1 is activated again; a late activation
  // could otherwise take the keyboard away and send the next key to the wrong window.
  AwaitActive(Newest());

  driver::Activate(Form1);
  Form1->Button1->SetFocus();
  driver::PressKey(Key::Space);
  driver::ProcessEvents();
  ASSERT_EQ(SecondaryWindows().size(), 2u);
  AwaitActive(Newest());

  driver::Activate(Form1);
  driver::PressKey(Key::Escape);
  driver::ProcessEvents();
  // Both windows opened by Enter and Space are still there, so Escape neither closed one nor
  // clicked the focused Button1, which would have made three.
  EXPECT_EQ(SecondaryWindows().size(), 2u);
  EXPECT_TRUE(driver::IsOnScreen(Form1));
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(ProgramTest, FocusIsRememberedWhenTheWindowIsActivatedAgain) {
  for (int i = 0; i < 3; ++i) driver::PressKey(Key::Tab);
  ASSERT_EQ(driver::FocusedControl(), Form1->Button3);
  driver::PressKey(Key::Enter);
  driver::ProcessEvents();
  ASSERT_EQ(SecondaryWindows().size(), 1u);
  AwaitActive(Newest());
  // This is the new window's own Button1, not the one on Form1. The focus really left Button3, so
  // its return below means something.
  EXPECT_EQ(driver::FocusedControl(), Newest()->Button1);
  driver::Activate(Form1);
  driver::WaitUntil([] { return driver::FocusedControl() == Form1->Button3; },
                    "the focus to come back to Button3 when Form1 is active again");
}

using ErrorBox = BoxTest<driver::BoxStyle>;

TEST_P(ErrorBox, AFailingHandlerShowsTheErrorBoxAndTheProgramGoesOn) {
  if (!driver::UseBoxStyle(GetParam()))
    GTEST_SKIP() << "the system here draws no " << StyleName(GetParam()) << " boxes";
  struct Case {
    std::function<void()> fail;
    const char16_t* message;
  };
  // A full stop is added to a message that lacks closing punctuation; one that ends in a stop or a
  // comma, or is empty, stays as it is. std::bad_alloc gets a fixed text, and EOSError puts its
  // code on a line before its message.
  const Case cases[] = {
      {[] { throw Exception(u"Something broke"); }, u"Something broke."},
      {[] { throw Exception(u"Ends in a stop."); }, u"Ends in a stop."},
      {[] { throw Exception(u"Ends in a comma,"); }, u"Ends in a comma,"},
      {[] { throw Exception(u""); }, u""},
      {[] { throw std::bad_alloc(); }, u"Out of memory."},
      {[] { throw EOSError(1158, u"The current process has used all of its system allowance."); },
       u"System Error.  Code: 1158.\r\nThe current process has used all of its system allowance."},
  };
  TNotifyEvent original = Form1->Button2->OnClick;
  for (const Case& c : cases) {
    // The handler holds the case by reference, which works because the box is opened and closed
    // within the same pass of the loop.
    Form1->Button2->OnClick = [&c](TObject*) { c.fail(); };
    const auto box = driver::WithBox([] { driver::Click(Form1->Button2); }, Dismiss::Ok);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->Style, GetParam());
    EXPECT_EQ(box->Text, c.message);
    EXPECT_EQ(box->Caption, u"Orvex");
    EXPECT_EQ(box->Icon, driver::Icon::Error);
    EXPECT_EQ(box->Buttons, std::vector<String>{u"OK"});
    EXPECT_EQ(box->Owner, Form1);
    EXPECT_TRUE(box->ApplicationModal);
  }
  Form1->Button2->OnClick = original;
  // Later clicks work as before.
  Open(Form1->Button3);
  // After six failed clicks Button3 still opens a window and sets Form2, and Button4 still reports
  // it.
  EXPECT_EQ(Report(), u"真");
}

INSTANTIATE_TEST_SUITE_P(Each, ErrorBox, ::testing::ValuesIn(driver::BoxStyles()),
                         [](const auto& info) { return StyleName(info.param); });

// With two monitors side by side, Button4's box opens centred on the monitor its window was
// moved to, not on the primary one. Runs where the window system has two monitors (the
// TwoMonitors tests of the offscreen and X11 suites).
using TwoMonitors = ProgramTest;

TEST_F(TwoMonitors, TheBoxOpensOnTheMonitorOfTheActiveWindow) {
  const std::vector<TRect> areas = driver::MonitorWorkAreas();
  // Both areas are indexed below, so the count is asserted first. With a single monitor the test
  // fails; it does not skip.
  ASSERT_EQ(areas.size(), 2u) << "this test needs two monitors";
  ASSERT_EQ(driver::WorkAreaOf(Form1), areas[0]) << "the program starts on the primary monitor";
  // The new place is 100 pixels in from the second work area's corner: an area starting at 1920, 0
  // would put the window at 2020, 100. The check that follows makes sure the move has taken effect
  // before the box opens.
  driver::MoveWindowTo(Form1, {areas[1].Left + 100, areas[1].Top + 100});
  ASSERT_EQ(driver::WorkAreaOf(Form1), areas[1]);
  driver::Activate(Form1);

  const auto box = driver::WithBox([] { driver::Click(Form1->Button4); }, Dismiss::Ok,
                                   [] { ExpectCentredOnMonitorOf(Form1); });
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->Text, u"假");
}

// Enter with Shift, Ctrl or Alt held clicks no button, and Tab with Ctrl or Alt moves the
// focus nowhere, in the memo as on a button.
struct ModifiedKey {
  const char* name;
  bool inMemo;  // otherwise on Button3, which opens a window when clicked
  Key key;
  forms::ShiftState shift;
};

class ModifiedKeys : public ProgramTest, public ::testing::WithParamInterface<ModifiedKey> {};

TEST_P(ModifiedKeys, ClickNothingAndMoveNoFocus) {
  // The cast gives both branches a common type; pointers to a memo and to a button do not convert
  // to each other.
  TWinControl* const control =
      GetParam().inMemo ? static_cast<TWinControl*>(Form1->Memo1) : Form1->Button3;
  control->SetFocus();
  // Asserted so that the key is not sent while another control has the focus, where the checks
  // below would prove nothing.
  ASSERT_TRUE(driver::WaitUntil([control] { return driver::FocusedControl() == control; },
                                "the control to take the focus"));
  driver::PressKey(GetParam().key, GetParam().shift);
  // A click caused by the key gets its chance to open a window here; checking sooner could pass
  // just because nothing had happened yet.
  driver::ProcessEvents();
  EXPECT_TRUE(SecondaryWindows().empty()) << "Button3 was clicked";
  EXPECT_EQ(driver::FocusedControl(), control);
}

// Enter is tried on Button3 alone. Shift with Tab appears only together with Ctrl or Alt, since
// Shift+Tab by itself does move the focus.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModifiedKeys,
    ::testing::Values(ModifiedKey{"ShiftEnter", false, Key::Enter, {.Shift = true}},
                      ModifiedKey{"CtrlEnter", false, Key::Enter, {.Ctrl = true}},
                      ModifiedKey{"AltEnter", false, Key::Enter, {.Alt = true}},
                      ModifiedKey{"CtrlTab", false, Key::Tab, {.Ctrl = true}},
                      ModifiedKey{"AltShiftTab", false, Key::Tab, {.Shift = true, .Alt = true}},
                      ModifiedKey{"CtrlTabInTheMemo", true, Key::Tab, {.Ctrl = true}},
                      ModifiedKey{
                          "CtrlShiftTabInTheMemo", true, Key::Tab, {.Shift = true, .Ctrl = true}},
                      ModifiedKey{"AltTabInTheMemo", true, Key::Tab, {.Alt = true}}),
    [](const auto& info) { return std::string(info.param.name); });

void PrintTo(const ModifiedKey& c, std::ostream* os) { *os << c.name; }
