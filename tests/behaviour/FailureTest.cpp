// What the program leaves behind when the window system or memory fails it, and what the user
// is told. Faults are injected at the core's window-system fault points and in operator new;
// the failure then takes the program's real path.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>

#include "FailingAllocator.h"
#include "WindowSystemFaults.h"
#include "Program.h"
#include "Wine.h"

using driver::Dismiss;
using testing_support::FailNextAllocation;
using testing_support::WindowSystemFaults;

namespace {

// ERROR_NOT_ENOUGH_QUOTA on Windows; ENOMEM elsewhere. Only its text matters to the user.
#ifdef _WIN32
constexpr unsigned kWindowSystemError = 1816;
#else
constexpr unsigned kWindowSystemError = 12;
#endif

// What the error box says for that failure: the format written out, with the system's own
// text for the code read from the system.
String OSErrorText() {
#ifdef _WIN32
  wchar_t text[512] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 kWindowSystemError, 0, text, 512, nullptr);
  String message = reinterpret_cast<const char16_t*>(text);
  while (!message.empty() && (message.back() == u'\r' || message.back() == u'\n'))
    message.pop_back();
  // The system's text ends in a full stop already.
  return u"System Error.  Code: 1816.\r\n" + message;
#else
  // strerror's text has no full stop; the box adds one.
  return u"System Error.  Code: 12.\r\n" + forms::FromUtf8(std::strerror(ENOMEM)) + u".";
#endif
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
        Dismiss::Ok,
        [] {
          ExpectCentredOnMonitorOf(Form1);
          ExpectNeitherMinimiseNorMaximise();
        });
    EXPECT_TRUE(box.has_value());
    if (!box) return {};
    EXPECT_EQ(box->Caption, u"Orvex");
    EXPECT_EQ(box->Icon, driver::Icon::Error);
    EXPECT_EQ(box->Buttons, std::vector<String>{u"OK"});
    EXPECT_EQ(box->Owner, Form1);
    EXPECT_TRUE(box->ApplicationModal);
    driver::WaitUntil(
        [focusBefore] {
          return driver::ActiveWindowForm() == Form1 && driver::FocusedControl() == focusBefore;
        },
        "Form1 to be active again with its focus back after the error box closed");
    return *box;
  }

  // The lines Button2 appends, as one string.
  String ListReport() {
    const String before = MemoText();
    Open(Form1->Button2);
    return MemoText().substr(before.size());
  }

  WindowSystemFaults faults;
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
// exit code, with what it wrote to stderr in output. A run that does not end within the
// deadline fails the test and is killed.
int RunStartWithFailure(const char* fault, std::string& output) {
  const std::string log = ::testing::TempDir() + "startup-failure.log";
  int code = -1;
#ifdef _WIN32
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE err = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = err;
  String line =
      u"\"" + forms::FromUtf8(ORVEX_STARTUP_FAILURE_EXE) + u"\" " + forms::FromUtf8(fault);
  std::wstring command(line.begin(), line.end());
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    ADD_FAILURE() << "could not start " << ORVEX_STARTUP_FAILURE_EXE;
  } else {
    const DWORD limit = static_cast<DWORD>(std::chrono::milliseconds(driver::kDeadline).count());
    if (WaitForSingleObject(process.hProcess, limit) == WAIT_TIMEOUT) {
      ADD_FAILURE() << "startup-failure " << fault << " did not exit within "
                    << driver::kDeadline.count() << " s";
      TerminateProcess(process.hProcess, 99);
      WaitForSingleObject(process.hProcess, INFINITE);
    } else {
      DWORD exitCode = 0;
      GetExitCodeProcess(process.hProcess, &exitCode);
      code = static_cast<int>(exitCode);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  CloseHandle(err);
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string exe = ORVEX_STARTUP_FAILURE_EXE;
  std::string arg = fault;
  char* argv[] = {exe.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "could not start " << exe << ": " << std::strerror(spawned);
    return -1;
  }
  // The process's descriptor becomes readable when it exits: waited for, up to the deadline.
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (exited < 0) ADD_FAILURE() << "pidfd_open: " << std::strerror(errno);
  pollfd ready{exited, POLLIN, 0};
  const auto limit = std::chrono::milliseconds(driver::kDeadline).count();
  const bool ended = exited >= 0 && poll(&ready, 1, static_cast<int>(limit)) == 1;
  if (exited >= 0) close(exited);
  int status = 0;
  if (!ended) {
    ADD_FAILURE() << "startup-failure " << fault << " did not exit within "
                  << driver::kDeadline.count() << " s";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    code = WEXITSTATUS(status);
  }
#endif
  std::ifstream in(log, std::ios::binary);
  output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return code;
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
