// A long, seeded random walk over the running program, checked step by step against a small
// model of what the user should see: the lines Button2 appends, what Button4 says, and which
// secondary windows exist and are on screen. Faults are injected now and then.
//   ORVEX_WALK_SEEDS=1,2,3 ORVEX_WALK_STEPS=2000 to choose; a failure names its seed and step.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "WindowSystemFaults.h"
#include "Platform.h"
#include "Program.h"
#include "Rules.h"

using driver::Dismiss;
using testing_support::WindowSystemFaults;

namespace {

std::vector<unsigned> SeedsFromEnvironment() {
  std::vector<unsigned> seeds;
  std::stringstream in(std::getenv("ORVEX_WALK_SEEDS") ? std::getenv("ORVEX_WALK_SEEDS") : "1,2,3");
  for (std::string item; std::getline(in, item, ',');) seeds.push_back(std::stoul(item));
  return seeds;
}

int StepsFromEnvironment() {
  const char* steps = std::getenv("ORVEX_WALK_STEPS");
  return steps ? std::atoi(steps) : 2000;
}

// What the user should see.
struct Model {
  std::vector<bool> list;        // one entry per Button1 click: assigned or not
  bool form2 = false;            // the single reference
  std::map<TForm2*, bool> open;  // each existing secondary window: on screen or not
  String memo = u"Memo1";

  void Report() {
    for (bool assigned : list)
      memo += forms::LineToAppend(forms::EmptyOrEndsInLineBreak(memo), assigned ? u"真" : u"假");
  }
};

enum class Fault { None, Creation, Showing };

class RandomWalk : public ProgramTest, public ::testing::WithParamInterface<unsigned> {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    random.seed(GetParam());
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

  Fault PickFault() {
    const int roll = Pick(20);
    return roll == 0 ? Fault::Creation : roll == 1 ? Fault::Showing : Fault::None;
  }

  // Clicks an opening button with a fault armed; returns the new window, if one was made.
  TForm2* OpenWindow(TButton* button, Fault fault) {
    const std::vector<TForm2*> before = SecondaryWindows();
    const auto arm = [&] {
      if (fault == Fault::Creation) faults.FailNextCreation(12);
      if (fault == Fault::Showing) faults.FailNextShow(12);
    };
    if (fault == Fault::None) {
      Open(button);
    } else {
      const auto box = driver::WithBox(
          [&] {
            arm();
            driver::Click(button);
          },
          Dismiss::Ok);
      EXPECT_TRUE(box && box->Icon == driver::Icon::Error) << "no error box for a failed window";
    }
    driver::ProcessEvents();
    const std::vector<TForm2*> after = SecondaryWindows();
    return after.size() > before.size() ? after.back() : nullptr;
  }

  // What a fault amounts to: where a form makes its window only as it is first shown, a
  // window the system cannot make fails at the showing.
  static Fault Effect(Fault fault) {
    return fault == Fault::Creation && !forms::Ws().Windows.MakesWindowAtConstruction()
               ? Fault::Showing
               : fault;
  }

  void Step() {
    switch (Pick(8)) {
      case 0: {  // Button1
        const Fault armed = PickFault();
        TForm2* window = OpenWindow(Form1->Button1, armed);
        const Fault fault = Effect(armed);
        model.list.push_back(fault != Fault::Creation);
        if (fault != Fault::Creation) model.open[window] = fault == Fault::None;
        break;
      }
      case 1: {  // Button3
        const Fault armed = PickFault();
        TForm2* window = OpenWindow(Form1->Button3, armed);
        const Fault fault = Effect(armed);
        if (fault != Fault::Creation) {
          model.form2 = true;
          model.open[window] = fault == Fault::None;
        }
        break;
      }
      case 2:  // Button2
        Open(Form1->Button2);
        model.Report();
        ASSERT_EQ(MemoText(), model.memo);
        break;
      case 3: {  // Button4, dismissed one way or another
        const Dismiss how = std::array{Dismiss::Ok, Dismiss::Enter, Dismiss::CloseBox,
                                       Dismiss::Escape}[static_cast<size_t>(Pick(4))];
        ASSERT_EQ(Report(how), model.form2 ? u"真" : u"假");
        break;
      }
      default: {  // close a window on screen, one way or another
        std::vector<TForm2*> shown;
        for (const auto& [window, onScreen] : model.open)
          if (onScreen) shown.push_back(window);
        if (shown.empty()) return;
        TForm2* window = shown[static_cast<size_t>(Pick(static_cast<int>(shown.size())))];
        switch (Pick(4)) {
          case 0: driver::Click(window->Button1); break;
          case 1: driver::RequestClose(window); break;
          case 2:
            driver::Activate(window);
            window->Button1->SetFocus();
            driver::PressKey(forms::Key::Enter);
            break;
          case 3:  // twice before the release is handled
            driver::RequestClose(window);
            driver::Click(window->Button1);
            break;
        }
        driver::ProcessEvents();
        model.form2 = false;
        model.open.erase(window);
        break;
      }
    }
  }

  void CheckWindows() {
    std::map<TForm2*, bool> actual;
    for (TForm2* window : SecondaryWindows()) actual[window] = driver::IsOnScreen(window);
    ASSERT_EQ(actual, model.open);
  }

  WindowSystemFaults faults;
  std::mt19937 random;
  Model model;
};

}  // namespace

TEST_P(RandomWalk, MatchesTheModelAfterEveryStep) {
  const int steps = StepsFromEnvironment();
  for (int step = 0; step < steps; ++step) {
    // Where the walk failed, told once it has (no SCOPED_TRACE: see tests/support/TestMain.cpp).
    Step();
    if (!HasFailure()) CheckWindows();
    if (HasFailure()) {
      ADD_FAILURE() << "the walk failed at seed " << GetParam() << ", step " << step;
      return;
    }
  }
  // The report holds every entry, stale ones included.
  Open(Form1->Button2);
  model.Report();
  EXPECT_EQ(MemoText(), model.memo);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalk, ::testing::ValuesIn(SeedsFromEnvironment()),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });
