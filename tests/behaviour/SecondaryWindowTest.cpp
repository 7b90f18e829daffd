// Secondary windows: how they open, close, and destroy themselves.
#include "Program.h"

using forms::Key;

namespace forms {
void PrintTo(Key key, std::ostream* os) { *os << (key == Key::Enter ? "Enter" : "Space"); }
}  // namespace forms

TEST_F(ProgramTest, ANewWindowIsActiveWithItsButtonFocusedAsDesigned) {
  Open(Form1->Button3);
  TForm2* window = Newest();
  EXPECT_EQ(window->Owner(), Form1);
  EXPECT_EQ(window->Caption(), u"Form2");
  EXPECT_TRUE(driver::IsOnScreen(window));
  EXPECT_EQ(driver::ActiveWindowForm(), window);
  EXPECT_EQ(driver::FocusedControl(), window->Button1);
  const TRect client = forms::Ws().Windows.GetBounds(window->Handle());
  EXPECT_EQ(client.Width(), 349);
  EXPECT_EQ(client.Height(), 177);
  EXPECT_EQ(forms::Ws().Windows.GetBounds(window->Button1->Handle()), Bounds(168, 56, 75, 25));
  EXPECT_EQ(forms::Ws().Controls.Text(window->Button1->Handle()), u"Button1");
  EXPECT_EQ(driver::CharacterHeight(window->Button1), 11);
}

TEST_F(ProgramTest, ClosingOneWindowLeavesTheOthers) {
  for (int i = 0; i < 3; ++i) Open(Form1->Button3);
  std::vector<TForm2*> windows = SecondaryWindows();
  for (TForm2* w : windows) EXPECT_EQ(w->Caption(), u"Form2");
  // Closed in an order other than the opening one.
  CloseByButton(windows[1]);
  EXPECT_EQ(SecondaryWindows(), (std::vector<TForm2*>{windows[0], windows[2]}));
  EXPECT_TRUE(driver::IsOnScreen(Form1));
  CloseByButton(windows[2]);
  CloseByButton(windows[0]);
  EXPECT_TRUE(SecondaryWindows().empty());
  EXPECT_EQ(Report(), u"假");
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(driver::IsOnScreen(Form1));
}

class CloseKey : public ProgramTest, public ::testing::WithParamInterface<Key> {};

TEST_P(CloseKey, RightAfterOpeningClosesTheWindow) {
  Open(Form1->Button3);
  driver::PressKey(GetParam());
  driver::ProcessEvents();
  EXPECT_TRUE(SecondaryWindows().empty());
  EXPECT_EQ(Report(), u"假");
}

INSTANTIATE_TEST_SUITE_P(EnterOrSpace, CloseKey, ::testing::Values(Key::Enter, Key::Space),
                         [](const auto& info) {
                           return std::string(info.param == Key::Enter ? "Enter" : "Space");
                         });

TEST_F(ProgramTest, EscapeDoesNothingInASecondaryWindow) {
  Open(Form1->Button3);
  driver::PressKey(Key::Escape);
  driver::ProcessEvents();
  EXPECT_EQ(SecondaryWindows().size(), 1u);
  EXPECT_TRUE(driver::IsOnScreen(Newest()));
  EXPECT_EQ(Report(), u"真");
}

TEST_F(ProgramTest, TheWindowStaysUntilTheReleaseIsHandledAndGoesOnce) {
  Open(Form1->Button3);
  TForm2* window = Newest();
  // Two closes before the loop handles the first release request.
  window->Close();
  EXPECT_EQ(Form2, nullptr);
  EXPECT_TRUE(driver::IsOnScreen(window));
  EXPECT_EQ(SecondaryWindows().size(), 1u);
  window->Close();
  driver::ProcessEvents();
  EXPECT_TRUE(SecondaryWindows().empty());
  EXPECT_EQ(Form1->ComponentCount(), 5);  // its own controls; the window has left the list
  Open(Form1->Button3);
  EXPECT_EQ(Report(), u"真");
}

// Secondary windows stay in front of the main window, whatever brings the main window up:
// a click on it, or a box of its own going away.
TEST_F(ProgramTest, SecondaryWindowsStayInFrontOfTheMainWindow) {
  Open(Form1->Button1);
  Open(Form1->Button3);
  if (!driver::InFrontOf(Newest(), Form1)) GTEST_SKIP() << "no stacking order on this platform";
  auto allInFront = [] {
    for (TForm2* w : SecondaryWindows())
      if (!*driver::InFrontOf(w, Form1)) return false;
    return true;
  };
  driver::Activate(Form1);
  driver::WaitUntil(allInFront, "both secondary windows in front of the activated Form1");
  EXPECT_EQ(Report(), u"真");  // Button4's box, opened and dismissed over Form1
  driver::WaitUntil([] { return driver::ActiveWindowForm() == Form1; }, "Form1 active again");
  driver::WaitUntil(allInFront, "both secondary windows in front of Form1 after its box");
}

TEST_F(ProgramTest, WindowsTakeTheFirstFreeName) {
  for (int i = 0; i < 3; ++i) Open(Form1->Button3);
  auto names = [] {
    std::vector<String> n;
    for (TForm2* w : SecondaryWindows()) n.push_back(w->Name());
    return n;
  };
  EXPECT_EQ(names(), (std::vector<String>{u"Form2", u"Form2_1", u"Form2_2"}));
  // A window waiting for its release still holds its name.
  TForm2* first = Oldest();
  first->Close();
  Open(Form1->Button1);
  EXPECT_EQ(names(), (std::vector<String>{u"Form2_1", u"Form2_2", u"Form2_3"}));
  Open(Form1->Button1);
  EXPECT_EQ(names(), (std::vector<String>{u"Form2_1", u"Form2_2", u"Form2_3", u"Form2"}));
  // A numbered name is free again once its window has gone.
  CloseByButton(SecondaryWindows()[1]);
  Open(Form1->Button1);
  EXPECT_EQ(names(), (std::vector<String>{u"Form2_1", u"Form2_3", u"Form2", u"Form2_2"}));
}
