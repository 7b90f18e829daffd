// Message boxes, the error box and the failure before the loop, on the window system in memory.
#include <cstdio>

#include "Dialogs.h"
#include "NullForms.h"
#include "Rules.h"
#include "SysUtils.h"

namespace {

// Needs at least one recorded box, since back() on an empty list is undefined; a test that may
// have shown none checks the count first.
const forms::null::ShownBox& LastBox() { return forms::null::TheScreen().Boxes.back(); }

void FailAtStart() { throw EOSError(5, u"Access is denied."); }

}  // namespace

TEST_F(NullForms, ABoxIsCentredOnItsOwnersMonitorOrPlacedWhereAsked) {
  // The second monitor starts at x = 1920, and its work area is 40 shorter than its full height,
  // so centring in the wrong one of the two shows.
  forms::null::TheScreen().Monitors.push_back(
      {Bounds(1920, 0, 1280, 1024), Bounds(1920, 0, 1280, 984), 96, false});
  TThreeControls* form = Shown();
  forms::Ws().Windows.MoveFrameTo(form->Handle(), {2000, 100});
  // Moves the focus off A, which has it by default, so that finding it on B later proves it was
  // restored.
  forms::null::Press(forms::Key::Tab);
  ShowMessage(u"真");
  ASSERT_EQ(forms::null::TheScreen().Boxes.size(), 1u);
  EXPECT_EQ(forms::ToUtf8(LastBox().Spec.Text), "真");
  EXPECT_EQ(LastBox().Spec.Caption, Application->Title());
  EXPECT_EQ(LastBox().Spec.Owner, form->Handle());
  EXPECT_EQ(LastBox().Spec.Icon, forms::BoxIcon::None);
  // For a 300 by 120 box: left 1920 + (1280 - 300) / 2 = 2410, top (984 - 120) / 2 = 432.
  EXPECT_EQ(LastBox().Place, forms::CentreIn(Bounds(1920, 0, 1280, 984), {300, 120}));
  EXPECT_EQ(forms::null::FocusedControl(), form->B) << "the focus comes back after the box";
  // The point lies outside the owner's monitor, so the box is not pulled back to it.
  ShowMessagePos(u"假", 10, 20);
  EXPECT_EQ(LastBox().Place, (TPoint{10, 20}));
}

TEST_F(NullForms, AFailureInAHandlerIsShownInTheErrorBoxAndTheLoopGoesOn) {
  TThreeControls* form = Shown();
  form->OnA = [] { throw Exception(u"Went wrong"); };
  forms::null::Click(form->A);
  ASSERT_EQ(forms::null::TheScreen().Boxes.size(), 1u);
  // The box ends the message with a full stop that the exception's text lacks.
  EXPECT_EQ(forms::ToUtf8(LastBox().Spec.Text), "Went wrong.");
  EXPECT_EQ(LastBox().Spec.Icon, forms::BoxIcon::Error);
  form->OnA = [] { throw EOutOfMemory(); };
  forms::null::Click(form->A);
  EXPECT_EQ(forms::ToUtf8(LastBox().Spec.Text), "Out of memory.");
}

TEST(NullFormsDeathTest, AFailureBeforeTheLoopIsReportedInABoxOfItsOwnAndEndsTheProgram) {
  // The statement runs in a child process, whose recorded boxes the parent cannot see. The
  // exception meets the noexcept lambda and so std::terminate; the expected text holds its class
  // and place, not its message.
  EXPECT_EXIT(
      {
        forms::null::TheScreen().AnswerBox = [](const forms::null::ShownBox& box) {
          // Standard error is what the pattern below is matched against.
          std::fprintf(stderr, "[%s] %s\n", forms::ToUtf8(box.Spec.Caption).c_str(),
                       forms::ToUtf8(box.Spec.Text).c_str());
          return 0;
        };
        Application->Initialize();
        // As a failure leaves the main program: nothing catches it.
        []() noexcept { FailAtStart(); }();
      },
      ::testing::ExitedWithCode(1),
      "\\[Application Error\\] Exception EOSError in module \\S+ at \\w+\\.");
}
