// Times whole processes from exec to exit, interleaving the programs round by round so that
// whatever else the machine is doing falls on all of them alike; prints the medians and the
// ratio of each program to the last one named (the floor).
//   startup-driver [--runs N] [--warmup N] NAME=PROGRAM...
// Every program is started with the environment as given; the caller preloads the probe that
// ends a program at its first painted window.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Program {
  std::string name;
  std::string path;
  std::vector<double> millis;
};

double RunOnce(const Program& p) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // What the programs print is not measured, and a terminal would slow them unevenly.
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    char* argv[] = {const_cast<char*>(p.path.c_str()), nullptr};
    execv(argv[0], argv);
    std::_Exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) {
    std::perror("fork/waitpid");
    std::exit(2);
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s did not exit with 0 at its first paint (status %d)\n", p.name.c_str(),
                 status);
    std::exit(2);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 30, warmup = 3;
  std::vector<Program> programs;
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
    for (const Program& p : programs) RunOnce(p);
  for (int r = 0; r < runs; ++r) {
    // Forwards on even rounds, backwards on odd ones: neither program always goes first.
    for (size_t k = 0; k < programs.size(); ++k) {
      Program& p = programs[r % 2 ? programs.size() - 1 - k : k];
      p.millis.push_back(RunOnce(p));
    }
  }

  const double floor = Median(programs.back().millis);
  std::printf("%-12s %10s %10s %10s %8s\n", "program", "median ms", "min ms", "max ms", "ratio");
  for (const Program& p : programs) {
    const auto [lo, hi] = std::minmax_element(p.millis.begin(), p.millis.end());
    std::printf("%-12s %10.2f %10.2f %10.2f %8.3f\n", p.name.c_str(), Median(p.millis), *lo, *hi,
                Median(p.millis) / floor);
  }
  std::printf("runs: %d each, interleaved, after %d warm-up rounds\n", runs, warmup);
  return 0;
}
