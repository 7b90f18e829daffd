// A small timing harness for the Windows benchmarks. Google Benchmark is not packaged for the
// mingw-w64 cross compilers, so these programs time themselves: QueryPerformanceCounter
// around each repetition of a measurement, and the median of the repetitions as its figure
// (with the least and the most, to show the spread on a shared machine).
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Rounds.h"

namespace bench {

// Seconds on the performance counter, which every process of the machine shares (under Wine
// as on Windows), so a time taken in one process can be compared with one taken in another.
inline double Now() {
  static const double period = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
  }();
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) * period;
}

using rounds::Median;

// The repetitions of one measurement.
struct Samples {
  std::vector<double> Values;
  void Add(double value) { Values.push_back(value); }
  double Median() const { return bench::Median(Values); }
  double Min() const {
    return Values.empty() ? 0 : *std::min_element(Values.begin(), Values.end());
  }
  double Max() const {
    return Values.empty() ? 0 : *std::max_element(Values.begin(), Values.end());
  }
};

// One line per figure, read by scripts/bench-windows.sh:
//   result NAME median=… min=… max=… n=… [KEY=VALUE…]
// Times are in seconds, sizes in bytes.
inline void Report(const std::string& name, const Samples& s, const std::string& extra = {}) {
  std::printf("result %s median=%.9g min=%.9g max=%.9g n=%zu%s%s\n", name.c_str(), s.Median(),
              s.Min(), s.Max(), s.Values.size(), extra.empty() ? "" : " ", extra.c_str());
  std::fflush(stdout);
}

// A line of progress, shown as the run goes.
[[gnu::format(printf, 1, 2)]] inline void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace bench
