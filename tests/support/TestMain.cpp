// The test programs' main: GoogleTest's, except that a run in which no test ran fails. A
// filter that matches nothing (a test renamed, a list of tests gone stale) would otherwise
// pass without testing anything.
//
// On Windows, where the 32-bit build runs emulated by qemu in user mode, a test whose process
// starts a second thread is reported as skipped there, with the reason, rather than as passed:
// qemu's user mode mishandles a process with two or more threads (it can crash or hang), so
// such a pass proves nothing. GoogleTest itself starts a thread in a Windows program the first
// time it makes a thread-local value of its own (SCOPED_TRACE, a failure, a skip): the Windows
// tests name their context in each check rather than through SCOPED_TRACE.
#include <gtest/gtest.h>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include "Wine.h"

namespace {

// Threads started in this process since the current test began, counted as each one starts
// (the loader calls the executable's TLS callbacks for every new thread).
volatile LONG gThreadsStarted = 0;

void NTAPI OnThreadEvent(PVOID, DWORD reason, PVOID) {
  if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&gThreadsStarted);
}

}  // namespace

extern "C" __attribute__((section(".CRT$XLY"), used))
const PIMAGE_TLS_CALLBACK gOrvexThreadCallback = OnThreadEvent;

namespace {

class ThreadsUnderEmulation : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    InterlockedExchange(&gThreadsStarted, 0);
  }
  // Said of a test that passed only, in the words CTest reads as a skip: a failure stays a
  // failure.
  void OnTestEnd(const ::testing::TestInfo& test) override {
    const LONG started = InterlockedExchange(&gThreadsStarted, 0);
    if (started == 0 || !test.result()->Passed() || test.result()->Skipped() ||
        !testing_support::EmulatedByQemuUserMode())
      return;
    char reason[512];
    std::snprintf(reason, sizeof reason,
                  "%s.%s: its process started %ld more thread(s), which qemu's user mode does "
                  "not run soundly; its pass here proves nothing",
                  test.test_suite_name(), test.name(), static_cast<long>(started));
    testing_support::ReportSkipped(reason);
  }
};

}  // namespace
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef _WIN32
  ::testing::UnitTest::GetInstance()->listeners().Append(new ThreadsUnderEmulation);
#endif
  const int result = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return result;
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "No test ran: the filter \"%s\" matches no test of this program.\n",
                 GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}
