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

#include "Rounds.h"

namespace {

using rounds::Program;

double RunOnce(const Program& p) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    // What the programs print is not measured, and a terminal would slow them unevenly.
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    char* argv[] = {const_cast<char*>(p.Path.c_str()), nullptr};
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
    std::fprintf(stderr, "%s did not exit with 0 at its first paint (status %d)\n", p.Name.c_str(),
                 status);
    std::exit(2);
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Program> programs;
  return rounds::Run(argc, argv, RunOnce, programs);
}
