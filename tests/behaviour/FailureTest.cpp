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
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "FailingAllocator.h"
#include "WindowSystemFaults.h"
#include "Program.h"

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
  // A click whose handler fails: the error box it brings up, dismissed with OK or as given.
  // arm injects the fault just before the click reaches the handler.
  driver::BoxSeen FailingClick(TButton* button, const std::function<void()>& arm,
                               Dismiss how = Dismiss::Ok) {
    Form1->Button4->SetFocus();
    driver::Activate(Form1);
    TWinControl* focusBefore = driver::FocusedControl();
    const auto box = driver::WithBox(
        [button, &arm] {
          arm();
          forms::events::Click(button);
        },
        how, [] { ExpectCentredOnMonitorOf(Form1); });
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

// Whether a form makes its system window as it is constructed (a system with a DPI per monitor,
// Windows 8.1 and later) or only as it is first shown (Windows before 8.1): a window the system
// cannot make then fails at its construction, or at its showing.
bool WindowMadeAtConstruction() { return forms::Ws().Windows.MakesWindowAtConstruction(); }

}  // namespace

// Which of the two the program does, against what the test's registration expects of the
// system it runs on (ORVEX_WINDOWS_MADE: at-construction, the default, or when-shown).
TEST_F(FailureTest, WindowsAreMadeWhenTheSystemMakesThem) {
  const char* expected = std::getenv("ORVEX_WINDOWS_MADE");
  const std::string expectation = expected && *expected ? expected : "at-construction";
  EXPECT_EQ(WindowMadeAtConstruction() ? "at-construction" : "when-shown", expectation);
}

TEST_F(FailureTest, Button3WhenTheWindowCannotBeMade) {
  Open(Form1->Button3);
  TForm2* before = Form2;
  EXPECT_EQ(FailingClick(Form1->Button3, [&] { faults.FailNextCreation(kWindowSystemError); }).Text,
            OSErrorText());
  if (WindowMadeAtConstruction()) {
    EXPECT_EQ(Form2, before);  // keeps its value
    EXPECT_EQ(SecondaryWindows().size(), 1u);
  } else {
    // The failure came from the showing: Form2 is the new window, which is not on screen.
    ASSERT_EQ(SecondaryWindows().size(), 2u);
    EXPECT_EQ(Form2, Newest());
    EXPECT_FALSE(driver::IsOnScreen(Newest()));
  }
  // The program carries on.
  const size_t open = SecondaryWindows().size();
  Open(Form1->Button3);
  EXPECT_EQ(SecondaryWindows().size(), open + 1);
  EXPECT_EQ(Report(), u"真");
}

// The error box is dismissed with Escape here, as a person may.
TEST_F(FailureTest, Button3WhenTheWindowCannotBeShown) {
  const auto arm = [&] { faults.FailNextShow(kWindowSystemError); };
  EXPECT_EQ(FailingClick(Form1->Button3, arm, Dismiss::Escape).Text, OSErrorText());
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
  // Failing at the showing, the window exists and its list entry refers to it.
  const bool atConstruction = WindowMadeAtConstruction();
  EXPECT_EQ(SecondaryWindows().size(), atConstruction ? 1u : 2u);
  Open(Form1->Button1);
  EXPECT_EQ(ListReport(), atConstruction ? u"\r\n真\r\n假\r\n真" : u"\r\n真\r\n真\r\n真");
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

// Neither box offers to be minimised or maximised: read off each box's frame while it is
// open, Button4's box and the error box, in each style the system draws boxes in. Where the
// window system cannot say what a frame offers (Qt offscreen, with no window manager), the
// test says so and is skipped.
class BoxFrame : public FailureTest, public ::testing::WithParamInterface<driver::BoxStyle> {};

TEST_P(BoxFrame, OffersNeitherMinimiseNorMaximise) {
  if (!driver::UseBoxStyle(GetParam()))
    GTEST_SKIP() << "the system here draws no " << ::testing::PrintToString(GetParam()) << " boxes";
  std::optional<bool> message, error;
  Form1->Button4->SetFocus();
  driver::Activate(Form1);
  ASSERT_TRUE(driver::WithBox([] { driver::Click(Form1->Button4); }, Dismiss::Ok,
                              [&] { message = driver::OpenBoxCanMinimiseOrMaximise(); })
                  .has_value());
  ASSERT_TRUE(driver::WithBox(
                  [this] {
                    faults.FailNextCreation(kWindowSystemError);
                    forms::events::Click(Form1->Button3);
                  },
                  Dismiss::Ok, [&] { error = driver::OpenBoxCanMinimiseOrMaximise(); })
                  .has_value());
  if (!message && !error)
    GTEST_SKIP() << "the window system here cannot tell what a box's frame offers";
  EXPECT_EQ(message, std::optional<bool>(false))
      << "Button4's box offers to be minimised or maximised (or its frame was not read)";
  EXPECT_EQ(error, std::optional<bool>(false))
      << "the error box offers to be minimised or maximised (or its frame was not read)";
}

INSTANTIATE_TEST_SUITE_P(Each, BoxFrame, ::testing::ValuesIn(driver::BoxStyles()),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

namespace {

unsigned long CurrentProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Runs the program's start with a failure injected and its boxes in a style (see
// StartupFailureMain.cpp); returns its exit code, with what it wrote to stderr in output. A run
// that does not end within the deadline fails the test and is killed.
int RunStartWithFailure(const char* fault, driver::BoxStyle style, std::string& output) {
  const std::string styleName = ::testing::PrintToString(style);
  // A log of its own per style and test process: tests of other styles may run at once.
  const std::string log = ::testing::TempDir() + "startup-failure-" + styleName + "-" +
                          std::to_string(CurrentProcessId()) + ".log";
  int code = -1;
#ifdef _WIN32
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE err = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = err;
  String line = u"\"" + forms::FromUtf8(ORVEX_STARTUP_FAILURE_EXE) + u"\" " +
                forms::FromUtf8(fault) + u" " + forms::FromUtf8(styleName);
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
  std::string styleArg = styleName;
  char* argv[] = {exe.data(), arg.data(), styleArg.data(), nullptr};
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

#ifdef _WIN32
// The executable's image as the loader lays it out, read from its file: where the box says a
// failure happened can be looked up in it.
class Image {
public:
  explicit Image(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    FFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto* dos = At<IMAGE_DOS_HEADER>(0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    const auto* nt = At<IMAGE_NT_HEADERS>(static_cast<size_t>(dos->e_lfanew));
    if (!nt || nt->Signature != IMAGE_NT_SIGNATURE) return;
    FSize = nt->OptionalHeader.SizeOfImage;
    const size_t sections = static_cast<size_t>(dos->e_lfanew) +
                            offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                            nt->FileHeader.SizeOfOptionalHeader;
    for (int i = 0; i < nt->FileHeader.NumberOfSections; ++i)
      if (const auto* section =
              At<IMAGE_SECTION_HEADER>(sections + i * sizeof(IMAGE_SECTION_HEADER)))
        FSections.push_back(*section);
  }

  // SizeOfImage: every address of the module lies below it, relative to its start.
  std::uintptr_t Size() const { return FSize; }

  // Where a call instruction (call rel32) that ends just before the address goes, relative to
  // the module's start; nothing when the address is not in code just after such a call.
  std::optional<std::uintptr_t> CallEndingAt(std::uintptr_t address) const {
    for (const IMAGE_SECTION_HEADER& section : FSections) {
      if (!(section.Characteristics & IMAGE_SCN_MEM_EXECUTE)) continue;
      if (address < section.VirtualAddress + 5 ||
          address > section.VirtualAddress + section.SizeOfRawData)
        continue;
      const size_t at = section.PointerToRawData + (address - section.VirtualAddress);
      if (at > FFile.size() || FFile[at - 5] != 0xE8) return std::nullopt;
      std::int32_t relative;
      std::memcpy(&relative, &FFile[at - 4], sizeof relative);
      return address + static_cast<std::uintptr_t>(static_cast<std::intptr_t>(relative));
    }
    return std::nullopt;
  }

private:
  template <class T>
  const T* At(size_t offset) const {
    return offset + sizeof(T) <= FFile.size() ? reinterpret_cast<const T*>(&FFile[offset])
                                              : nullptr;
  }

  std::vector<unsigned char> FFile;
  std::uintptr_t FSize = 0;
  std::vector<IMAGE_SECTION_HEADER> FSections;
};
#endif

// The box the run-time shows when a failure leaves the program's start, read from its window,
// and the exit code. Its address is checked against the executable's image where the test can
// read it (Windows): inside the image, just after a call, and every failure's call goes to the
// same function, the one that raises.
class StartUpFailure : public ::testing::TestWithParam<driver::BoxStyle> {};

TEST_P(StartUpFailure, TheRunTimeBoxAndExitCode1) {
  const String exe = forms::FromUtf8(ORVEX_STARTUP_FAILURE_EXE);
  const std::string module = std::regex_replace(
      forms::ToUtf8(exe.substr(exe.find_last_of(u"/\\") + 1)), std::regex("\\."), "\\.");
  const std::string header = "(?:^|\n)style: " + ::testing::PrintToString(GetParam()) +
                             "\ncaption: Application Error\nicon: error\nbuttons: OK\ntext:\n";
  const std::string digits = std::to_string(sizeof(void*) * 2);
  const std::string osError =
      "System Error\\.  Code: " + std::to_string(kWindowSystemError) + "\\.\r\n[^\r]+\\.\r\n";
  struct Case {
    const char* fault;
    const char* className;
    std::string message;
  };
  const Case cases[] = {
      {"construction", "EOSError", osError},
      {"showing", "EOSError", osError},
      {"memory", "EOutOfMemory", "Out of memory\\.\r\n"},
#ifdef _WIN32
      // Raised inside the C++ library, which the Windows build links into the executable (on
      // Linux it is a module of its own, and a sanitizer's allocator stands in for it).
      {"library-memory", "EOutOfMemory", "Out of memory\\.\r\n"},
#endif
  };
#ifdef _WIN32
  const Image image(ORVEX_STARTUP_FAILURE_EXE);
  ASSERT_GT(image.Size(), 0u) << "cannot read the image of " << ORVEX_STARTUP_FAILURE_EXE;
  std::set<std::uintptr_t> raisers;
#endif
  for (const Case& c : cases) {
    // Each check names its fault (no SCOPED_TRACE: see tests/support/TestMain.cpp).
    std::string output;
    const int code = RunStartWithFailure(c.fault, GetParam(), output);
    if (code == 4) GTEST_SKIP() << "the system here draws no such boxes: " << output;
    EXPECT_EQ(code, 1) << c.fault;
    std::smatch found;
    const std::regex expected(header + "Exception " + c.className + " in module " + module +
                              " at ([0-9A-F]{" + digits + "})\\.\r\n" + c.message + "$");
    // What the toolkit itself writes to stderr comes first.
    if (!std::regex_search(output, found, expected)) {
      ADD_FAILURE() << c.fault << ": the box read:\n" << output;
      continue;
    }
#ifdef _WIN32
    const std::uintptr_t address = std::stoull(found[1].str(), nullptr, 16);
    EXPECT_LT(address, image.Size()) << c.fault << ": the address is outside the module's image";
    const auto raiser = image.CallEndingAt(address);
    EXPECT_TRUE(raiser.has_value())
        << c.fault << ": " << std::hex << address << " does not follow a call";
    if (raiser) raisers.insert(*raiser);
#endif
  }
#ifdef _WIN32
  EXPECT_EQ(raisers.size(), 1u) << "the failures' calls go to different functions";
#endif
}

INSTANTIATE_TEST_SUITE_P(Each, StartUpFailure, ::testing::ValuesIn(driver::BoxStyles()),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });
