// What both builds' start-up drivers share: the median, and rounds of whole-process runs,
// the programs interleaved so that whatever else the machine is doing falls on all of them
// alike, forwards on even rounds and backwards on odd ones so that none always goes first.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace rounds {

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Program {
  std::string Name;
  std::string Path;
  std::vector<double> Millis;
};

// Reads `[--runs N] [--warmup N] NAME=PROGRAM...`, runs every program `warmup` times
// untimed, then `runs` timed rounds, and prints each program's median, minimum and maximum in
// milliseconds and its ratio to the last one named (the floor). Returns the exit code; the
// programs keep their times.
inline int Run(int argc, char** argv, const std::function<double(const Program&)>& runOnce,
               std::vector<Program>& programs) {
  int runs = 30, warmup = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (!std::strcmp(argv[i], "--warmup") && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
    } else if (const char* eq = std::strchr(argv[i], '=')) {
      programs.push_back({std::string(argv[i], static_cast<size_t>(eq - argv[i])), eq + 1, {}});
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--warmup N] NAME=PROGRAM...\n", argv[0]);
      return 2;
    }
  }
  if (programs.empty() || runs < 1) return 2;

  for (int w = 0; w < warmup; ++w)
    for (const Program& p : programs) runOnce(p);
  for (int r = 0; r < runs; ++r) {
    for (size_t k = 0; k < programs.size(); ++k) {
      Program& p = programs[r % 2 ? programs.size() - 1 - k : k];
      p.Millis.push_back(runOnce(p));
    }
  }

  const double floor = Median(programs.back().Millis);
  std::printf("%-12s %10s %10s %10s %8s\n", "program", "median ms", "min ms", "max ms", "ratio");
  for (const Program& p : programs) {
    const auto [lo, hi] = std::minmax_element(p.Millis.begin(), p.Millis.end());
    std::printf("%-12s %10.2f %10.2f %10.2f %8.3f\n", p.Name.c_str(), Median(p.Millis), *lo, *hi,
                Median(p.Millis) / floor);
  }
  std::printf("runs: %d each, interleaved, after %d warm-up rounds\n", runs, warmup);
  return 0;
}

}  // namespace rounds
