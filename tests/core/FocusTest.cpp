// The tab order and the focus each window remembers, on the window system in memory.
#include <functional>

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

// Whichever way the focus moved inside a window (by the keyboard, or by the window system, as a
// click on a control moves it), the window gets that control back when it is activated again,
// and another window's move changes nothing of it.
TEST_F(NullForms, EachWindowGetsBackTheControlItHadFocused) {
  const struct {
    const char* how;
    std::function<void(TThreeControls*)> move;
    std::function<TWinControl*(TThreeControls*)> then;
  } cases[] = {
      {"Tab", [](TThreeControls*) { Press(Key::Tab); },
       [](TThreeControls* f) -> TWinControl* { return f->B; }},
      {"Shift+Tab", [](TThreeControls*) { Press(Key::Tab, {.Shift = true}); },
       [](TThreeControls* f) -> TWinControl* { return f->Memo; }},
      {"a click", [](TThreeControls* f) { forms::Ws().Windows.SetFocus(f->B->Handle()); },
       &TThreeControls::B},
      {"a click on the memo",
       [](TThreeControls* f) { forms::Ws().Windows.SetFocus(f->Memo->Handle()); },
       [](TThreeControls* f) -> TWinControl* { return f->Memo; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TThreeControls* first = Shown();
    c.move(first);
    ASSERT_EQ(FocusedControl(), c.then(first));
    TThreeControls* second = Shown();
    ASSERT_EQ(FocusedControl(), second->A);
    Press(Key::Tab);  // the second window's own move
    forms::null::Activate(first);
    EXPECT_EQ(FocusedControl(), c.then(first));
    forms::null::Activate(second);
    EXPECT_EQ(FocusedControl(), second->B);
  }
}
