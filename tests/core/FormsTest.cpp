// Forms' names, a memo's lines, a window's monitor and its DPI, a window made when first shown, on
// the window system in memory.
#include <optional>
#include <string>
#include <vector>

#include "NullForms.h"
#include "SysUtils.h"
#include "WidgetSetEvents.h"

TEST_F(NullForms, FormsOfOneDefinitionGetTheFirstFreeName) {
  TThreeControls* first = Shown();
  TThreeControls* second = Shown();
  TThreeControls* third = Shown();
  EXPECT_EQ(forms::ToUtf8(first->Name()), "Three");
  EXPECT_EQ(forms::ToUtf8(second->Name()), "Three_1");
  EXPECT_EQ(forms::ToUtf8(third->Name()), "Three_2");
  second->Free();
  EXPECT_EQ(forms::ToUtf8(Shown()->Name()), "Three_1") << "a freed name is taken again";
  auto* other = new TForm(Application);
  other->SetUniqueName(u"THREE");  // names differ only in case: taken
  EXPECT_EQ(forms::ToUtf8(other->Name()), "THREE_3");
}

TEST_F(NullForms, LinesAddStartsANewLineUnlessTheTextEndsInOne) {
  const struct {
    const char16_t* before;
    const char16_t* line;
    const char16_t* after;
  } cases[] = {
      {u"", u"a", u"a\r\n"},
      {u"x", u"a", u"x\r\na"},
      {u"x\r\n", u"a", u"x\r\na\r\n"},
      {u"x\r\n", u"", u"x\r\n\r\n"},
  };
  TThreeControls* form = Shown();
  for (const auto& c : cases) {
    form->Memo->SetText(c.before);
    form->Memo->Lines->Add(c.line);
    EXPECT_EQ(forms::ToUtf8(form->Memo->Text()), forms::ToUtf8(c.after))
        << "after " << forms::ToUtf8(c.before);
    // A memo without its native control yet keeps the same text.
    TMemo unplaced(nullptr);
    unplaced.SetText(c.before);
    unplaced.Lines->Add(c.line);
    EXPECT_EQ(forms::ToUtf8(unplaced.Text()), forms::ToUtf8(c.after));
  }
}

TEST_F(NullForms, AWindowShownFollowsTheActiveWindowToItsMonitor) {
  forms::null::TheScreen().Monitors.push_back(
      {Bounds(1920, 0, 1280, 1024), Bounds(1920, 0, 1280, 984), 96, false});
  TThreeControls* active = Shown();
  active->Hide();
  forms::Ws().Windows.MoveFrameTo(active->Handle(), {2000, 100});
  active->Show();
  forms::null::RunUntilIdle();
  ASSERT_EQ(forms::ActiveForm(), active);

  auto* shown = new TThreeControls(Application);
  // Its frame placed near the first monitor's bottom right corner, reaching past it.
  forms::Ws().Windows.MoveFrameTo(shown->Handle(), {1700, 900});
  shown->Show();
  const TRect frame = forms::Ws().Windows.GetFrameBounds(shown->Handle());
  // The same offset on the other monitor, pulled back so that its right and bottom stay on it.
  EXPECT_EQ(frame.Left, 1920 + 1280 - frame.Width());
  EXPECT_EQ(frame.Top, 1024 - frame.Height());
  EXPECT_EQ(forms::Ws().Monitors.MonitorOf(shown->Handle()).Bounds.Left, 1920);
}

// A change of its monitor's DPI rescales a window's client area and controls from the sizes it
// had, and a change back gives exactly the sizes it had before, whichever DPIs it went through;
// the memo fills the client area's height at each.
TEST_F(NullForms, ADpiChangeRescalesTheWindowAndAChangeBackRestoresIt) {
  using forms::null::Of;
  TThreeControls* form = Shown();
  const auto place = [](TWinControl* c) { return Of(c).Bounds; };
  const TRect client = place(form), memo = place(form->Memo), a = place(form->A),
              b = place(form->B);
  ASSERT_EQ(client.Width(), 300);
  ASSERT_EQ(client.Height(), 200);
  for (const std::vector<int>& road : {std::vector<int>{144, 96}, std::vector<int>{120, 144, 96},
                                       std::vector<int>{192, 144, 120, 96}}) {
    for (const int dpi : road) {
      SCOPED_TRACE("at " + std::to_string(dpi) + " dpi");
      forms::events::DpiChanged(form, dpi);
      forms::null::RunUntilIdle();
      EXPECT_EQ(place(form->Memo).Height(), place(form).Height()) << "the memo fills the height";
      if (dpi == 144) {  // every designed length times 1.5, a whole number here
        EXPECT_EQ(place(form).Width(), 450);
        EXPECT_EQ(place(form).Height(), 300);
        EXPECT_EQ(place(form->Memo).Width(), 150);
        EXPECT_EQ(place(form->A), TRect(225, 15, 225 + 113, 15 + 38));
        EXPECT_EQ(place(form->B), TRect(225, 75, 225 + 113, 75 + 38));
      }
    }
    EXPECT_EQ(place(form).Width(), client.Width());
    EXPECT_EQ(place(form).Height(), client.Height());
    EXPECT_EQ(place(form->Memo), memo);
    EXPECT_EQ(place(form->A), a);
    EXPECT_EQ(place(form->B), b);
  }
}

// On a system without a DPI per monitor a form makes its native window only as it is first
// shown. Until then it keeps what it was given; once shown it is the same window, with the same
// caption, colour, size and controls, that a form made at once shows.
TEST_F(NullForms, AWindowMadeWhenFirstShownIsTheOneMadeAtOnce) {
  using forms::null::Of;
  struct Seen {
    String Text;
    TRect Bounds;
    std::optional<forms::SystemColor> Color;
    bool Visible;
    bool operator==(const Seen&) const = default;
  };
  const auto seen = [](TThreeControls* form) {
    std::vector<Seen> all;
    for (TWinControl* c : std::vector<TWinControl*>{form, form->Memo, form->A, form->B})
      all.push_back({Of(c).Text, Of(c).Bounds, Of(c).Color, Of(c).Visible});
    return all;
  };
  TThreeControls* atOnce = Shown();
  const std::vector<Seen> expected = seen(atOnce);
  const TWinControl* focused = forms::null::FocusedControl();
  EXPECT_EQ(focused, atOnce->A);
  atOnce->Free();

  forms::null::TheScreen().WindowsMadeWhenShown = true;
  const size_t before = forms::null::TheScreen().Windows.size();
  auto* late = new TThreeControls(Application);
  EXPECT_EQ(late->Handle(), nullptr);
  EXPECT_EQ(late->A->Handle(), nullptr);
  EXPECT_EQ(forms::null::TheScreen().Windows.size(), before) << "no record before the showing";
  EXPECT_EQ(late->Caption(), u"Three");
  late->Memo->Lines->Add(u"真");  // kept until the memo is made
  late->Show();
  forms::null::RunUntilIdle();
  ASSERT_NE(late->Handle(), nullptr);
  std::vector<Seen> lateSeen = seen(late);
  EXPECT_EQ(lateSeen[1].Text, u"真\r\n");
  lateSeen[1].Text.clear();
  EXPECT_EQ(lateSeen, expected);
  EXPECT_EQ(forms::null::FocusedControl(), late->A);
}

// There, a window the system cannot make fails at its showing, not at its construction; the
// form stands, without a window, and a later showing that succeeds makes it.
TEST_F(NullForms, AWindowMadeWhenFirstShownFailsToBeMadeAtItsShowing) {
  forms::null::TheScreen().WindowsMadeWhenShown = true;
  forms::faults::FailNext(forms::faults::Point::WindowCreation, 1816);
  TThreeControls* form = nullptr;
  ASSERT_NO_THROW(form = new TThreeControls(Application));
  EXPECT_THROW(form->Show(), EOSError);
  EXPECT_EQ(form->Handle(), nullptr);
  form->Hide();  // nothing to hide, and no failure
  form->Show();
  forms::null::RunUntilIdle();
  ASSERT_NE(form->Handle(), nullptr);
  EXPECT_TRUE(forms::null::Of(form).Visible);

  // Made at once, the same failure comes from the construction.
  forms::null::TheScreen().WindowsMadeWhenShown = false;
  forms::faults::FailNext(forms::faults::Point::WindowCreation, 1816);
  EXPECT_THROW(new TThreeControls(Application), EOSError);
}
