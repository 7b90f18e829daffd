// The tab order and the focus each window remembers, on the window system in memory.
#include "NullForms.h"

using forms::Key;
using forms::null::FocusedControl;
using forms::null::Press;

TEST_F(NullForms, TabOrderWrapsBothWays) {
  TThreeControls* form = Shown();
  ASSERT_EQ(FocusedControl(), form->A) << "the first control in tab order takes the focus";
  const struct {
    Key key;
    forms::ShiftState shift;
    const char16_t* then;
  } steps[] = {
      {Key::Tab, {}, u"B"},
      {Key::Tab, {}, u"Memo"},
      {Key::Tab, {}, u"A"},                  // round to the first
      {Key::Tab, {.Shift = true}, u"Memo"},  // and back to the last
      {Key::Tab, {.Shift = true}, u"B"},
      {Key::Down, {}, u"Memo"},  // a button's arrow keys go through the same order
  };
  for (const auto& step : steps) {
    Press(step.key, step.shift);
    ASSERT_NE(FocusedControl(), nullptr);
    EXPECT_EQ(forms::ToUtf8(FocusedControl()->Name()), forms::ToUtf8(step.then));
    EXPECT_EQ(FocusedControl()->ParentForm(), form);
  }
}

TEST_F(NullForms, EachWindowGetsBackTheControlItHadFocused) {
  TThreeControls* first = Shown();
  Press(Key::Tab);
  ASSERT_EQ(FocusedControl(), first->B);
  TThreeControls* second = Shown();
  ASSERT_EQ(FocusedControl(), second->A);
  forms::null::Activate(first);
  EXPECT_EQ(FocusedControl(), first->B);
  forms::null::Activate(second);
  EXPECT_EQ(FocusedControl(), second->A);
}
