// What the program leaves behind when the window system or memory fails it, and what the user
// is told. Faults are injected in front of the real backend and in operator new; the failure
// then takes the program's real path.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

#include "FailingAllocator.h"
#include "FaultyWidgetSet.h"
#include "Platform.h"
#include "Program.h"
#include "Rules.h"
#include "Wine.h"

using driver::Dismiss;
using testing_support::FailNextAllocation;
using testing_support::FaultyWidgetSet;

namespace {

// ERROR_NOT_ENOUGH_QUOTA on Windows; ENOMEM elsewhere. Only its text matters to the user.
#ifdef _WIN32
constexpr unsigned kWindowSystemError = 1816;
#else
constexpr unsigned kWindowSystemError = 12;
#endif

// What the error box says for that failure.
String OSErrorText() {
  return forms::ErrorBoxMessage(forms::OSErrorMessage(
      kWindowSystemError, forms::platform::SystemErrorText(kWindowSystemError)));
}

class FailureTest : public ProgramTest {
protected:
  // A click whose handler fails: the error box it brings up, dismissed with OK.
  // arm injects the fault just before the click reaches the handler.
  driver::BoxSeen FailingClick(TButton* button, const std::function<void()>& arm) {
    Form1->Button4->SetFocus();
    driver::Activate(Form1);
    TWinControl* focusBefore = driver::FocusedControl();
    const auto box = driver::WithBox(
        [button, &arm] {
          arm();
          forms::events::Click(button);
        },
        Dismiss::Ok);
    driver::ProcessEvents();
    EXPECT_TRUE(box.has_value());
    if (!box) return {};
    EXPECT_EQ(box->Caption, Application->Title());
    EXPECT_TRUE(box->ErrorIcon);
    EXPECT_EQ(box->Buttons, std::vector<String>{u"OK"});
    EXPECT_EQ(box->Owner, Form1);
    EXPECT_TRUE(box->ApplicationModal);
    EXPECT_EQ(driver::ActiveWindowForm(), Form1);
    EXPECT_EQ(driver::FocusedControl(), focusBefore);
    return *box;
  }

  // The lines Button2 appends, as one string.
  String ListReport() {
    const String before = MemoText();
    Open(Form1->Button2);
    return MemoText().substr(before.size());
  }

  FaultyWidgetSet faults;
};

}  // namespace

TEST_F(FailureTest, Button3WhenTheWindowCannotBeMade) {
  Open(Form1->Button3);
  TForm2* before = Form2;
  EXPECT_EQ(FailingClick(Form1->Button3, [&] { faults.FailNextCreation(kWindowSystemError); }).Text,
            OSErrorText());
  EXPECT_EQ(Form2, before);  // keeps its value
  EXPECT_EQ(SecondaryWindows().size(), 1u);
  // The program carries on.
  Open(Form1->Button3);
  EXPECT_EQ(SecondaryWindows().size(), 2u);
  EXPECT_EQ(Report(), u"真");
}

TEST_F(FailureTest, Button3WhenTheWindowCannotBeShown) {
  EXPECT_EQ(FailingClick(Form1->Button3, [&] { faults.FailNextShow(kWindowSystemError); }).Text,
            OSErrorText());
  ASSERT_EQ(SecondaryWindows().size(), 1u);
  TForm2* hidden = Newest();
  EXPECT_EQ(Form2, hidden);
  EXPECT_EQ(hidden->Owner(), Form1);
  EXPECT_FALSE(driver::IsOnScreen(hidden));
  EXPECT_EQ(Report(), u"真");
}

TEST_F(FailureTest, Button1WhenTheListCannotGrow) {
  EXPECT_EQ(FailingClick(Form1->Button1, FailNextAllocation).Text, u"Out of memory.");
  EXPECT_TRUE(SecondaryWindows().empty());
  EXPECT_EQ(ListReport(), u"");
  Open(Form1->Button1);
  EXPECT_EQ(ListReport(), u"\r\n真");
}

TEST_F(FailureTest, Button1WhenTheWindowCannotBeMade) {
  Open(Form1->Button1);
  EXPECT_EQ(FailingClick(Form1->Button1, [&] { faults.FailNextCreation(kWindowSystemError); }).Text,
            OSErrorText());
  EXPECT_EQ(SecondaryWindows().size(), 1u);
  Open(Form1->Button1);
  EXPECT_EQ(ListReport(), u"\r\n真\r\n假\r\n真");
}

TEST_F(FailureTest, Button1WhenTheWindowCannotBeShown) {
  EXPECT_EQ(FailingClick(Form1->Button1, [&] { faults.FailNextShow(kWindowSystemError); }).Text,
            OSErrorText());
  ASSERT_EQ(SecondaryWindows().size(), 1u);
  EXPECT_FALSE(driver::IsOnScreen(Newest()));
  EXPECT_EQ(Newest()->Owner(), Form1);
  EXPECT_EQ(ListReport(), u"\r\n真");
  EXPECT_EQ(Report(), u"假");
}

namespace {

// Runs the program's start with a failure injected (see StartupFailureMain.cpp); returns its
// exit code, with what it wrote to stderr in output.
int RunStartWithFailure(const char* fault, std::string& output) {
  const std::string log = ::testing::TempDir() + "startup-failure.log";
  std::string command =
      std::string("\"") + ORVEX_STARTUP_FAILURE_EXE + "\" " + fault + " 2>\"" + log + "\"";
#ifdef _WIN32
  // cmd /c drops the first and the last quote of a line with more than two: give it a pair.
  command = "\"" + command + "\"";
#endif
  int status = std::system(command.c_str());
#ifndef _WIN32
  status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  std::ifstream in(log, std::ios::binary);
  output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return status;
}

}  // namespace

TEST(StartUpFailure, TheRunTimeBoxAndExitCode1) {
  const String exe = forms::FromUtf8(ORVEX_STARTUP_FAILURE_EXE);
  const std::string module = forms::ToUtf8(exe.substr(exe.find_last_of(u"/\\") + 1));
  const std::string address = " at [0-9A-F]{" + std::to_string(sizeof(void*) * 2) + "}\\.\r\n";
  const std::string header = "-{27}\r\nApplication Error\r\n-{27}\r\n";
  const std::string footer = "\r\n-{27}\r\nOK   \r\n-{27}\r\n";
  const std::string osError = header + "Exception EOSError in module " + module + address +
                              "System Error\\.  Code: " + std::to_string(kWindowSystemError) +
                              "\\.\r\n[^\r]+\\.\r\n" + footer;
  const std::pair<const char*, std::string> cases[] = {
      {"construction", osError},
      {"showing", osError},
      {"memory", header + "Exception EOutOfMemory in module " + module + address +
                     "Out of memory\\.\r\n" + footer},
  };
  for (const auto& [fault, expected] : cases) {
    std::string output;
    EXPECT_EQ(RunStartWithFailure(fault, output), 1) << fault;
    // The box's text is read through its Ctrl+C copy, which Wine's message box lacks.
    if (testing_support::RunningUnderWine()) continue;
    EXPECT_TRUE(std::regex_search(output, std::regex(expected))) << fault << ":\n" << output;
  }
}
