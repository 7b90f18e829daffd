// The test programs' main: GoogleTest's, except that a run in which no test ran fails. A
// filter that matches nothing (a test renamed, a list of tests gone stale) would otherwise
// pass without testing anything.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (GTEST_FLAG_GET(list_tests)) return result;
  if (::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
    std::fprintf(stderr, "No test ran: the filter \"%s\" matches no test of this program.\n",
                 GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  return result;
}
