// Closing the main window ends the program: the loop ends, every window goes with its owner
// without running its close handler, and the process exits with code 0.
#include <cstdlib>

#include "Dispatch.h"
#include "Program.h"
#include "Wine.h"

TEST_F(ProgramTest, ClosingTheMainWindowEndsTheLoopButLeavesItOnScreen) {
  Open(Form1->Button3);
  driver::RequestClose(Form1);
  driver::ProcessEvents();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_TRUE(driver::IsOnScreen(Form1));
  EXPECT_EQ(SecondaryWindows().size(), 1u);
  EXPECT_NE(Form2, nullptr);  // no close handler ran
}

// Once the loop has been asked to end, handling what is pending says so until the loop has
// run and ended; a loop asked to end before it starts does not wait for anything.
TEST_F(ProgramTest, TheLoopAskedToEndBeforeItRunsEndsAtOnce) {
  forms::ws::Loop& loop = forms::Ws().Loop;
  EXPECT_TRUE(loop.HandlePending());
  loop.QuitLoop();
  EXPECT_FALSE(loop.HandlePending()) << "handling what is pending after the loop was asked to end";
  EXPECT_FALSE(loop.HandlePending()) << "and once more";
  loop.RunLoop();  // a loop that waited here would hold the test to its time limit
  EXPECT_TRUE(loop.HandlePending()) << "after the loop ended";
}

namespace {

// The program's own run, with windows open (listed ones from Button1, and one from Button3),
// closed from its main window; exits with 0 only when Run came back with every window
// destroyed and no close handler run.
[[noreturn]] void RunAndCloseWithWindowsOpen(int listed) {
  Application->Initialize();
  Application->MainFormOnTaskBar = true;
  Application->CreateForm(Form1);
  forms::Post([listed] {
    for (int i = 0; i < listed; ++i) forms::events::Click(Form1->Button1);
    driver::Click(Form1->Button3);
    driver::ProcessEvents();
    if (forms::LiveForms().size() != static_cast<size_t>(listed) + 2) std::exit(4);
    driver::RequestClose(Form1);
  });
  Application->Run();
  const bool windowsGone = forms::LiveForms().empty() && Application->ComponentCount() == 0;
  const bool noCloseHandlerRan = Form2 != nullptr;
  std::exit(windowsGone && noCloseHandlerRan ? 0 : 3);
}

}  // namespace

TEST(EndOfProgram, WindowsGoWithTheMainWindowWithoutCloseHandlersAndExitCodeIsZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndCloseWithWindowsOpen(2), ::testing::ExitedWithCode(0), "");
}

TEST(EndOfProgram, TwoThousandOpenWindowsAllGoWithTheMainWindow) {
  if (testing_support::EmulatedByQemuUserMode())
    return testing_support::ReportSkipped(
        "under qemu's user mode the process of this run, with one thread, now and then waits "
        "forever on a lock of Wine's X11 driver");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunAndCloseWithWindowsOpen(2000), ::testing::ExitedWithCode(0), "");
}
