// Orvex's costs as its work grows, measured over the real Qt backend by calling the program's
// own handlers: Button2 over a long window list, Button1 opening and closing many windows,
// the end of the program with many windows open, and the memory each open window takes.
// Parts that need a fresh process (the real Run, resident memory) run the same executable
// again as a child: `orvex-bench --child end-of-program N`, `--child memory orvex|bare N`.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Forms.h"
#include "Session.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

using Clock = std::chrono::steady_clock;

using namespace session;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// ---------------------------------------------------------------------------------------------
// In this process

// Button2 into a memo that already holds every earlier report; the event loop then repaints.
void BM_Button2Report(benchmark::State& state) {
  GrowListTo(static_cast<int>(state.range(0)));
  const long memoBefore = gMemoLines;
  for (auto _ : state) {
    Form1->Button2Click(nullptr);
    Application->ProcessMessages();
    gMemoLines += gListed;
  }
  state.counters["entries"] = gListed;
  state.counters["memo_lines_before"] = static_cast<double>(memoBefore);
  state.counters["per_entry"] = benchmark::Counter(
      gListed, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Button1 n times (each window shown and painted), then every window closed by its own
// button and the releases run.
void BM_Button1OpenAndClose(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CloseAllSecondary();
  Application->ProcessMessages();
  double open = 0, close = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) ClickButton1();
    Application->ProcessMessages();
    const auto t1 = Clock::now();
    CloseAllSecondary();
    Application->ProcessMessages();
    const auto t2 = Clock::now();
    open += Seconds(t1 - t0);
    close += Seconds(t2 - t1);
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["open_s"] = open / iterations;
  state.counters["close_s"] = close / iterations;
  state.counters["per_window"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor for the above: n bare Qt top-level windows with one button each, shown, raised
// and activated as Orvex shows its windows, then deleted.
void BM_BareQtOpenAndClose(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<QWidget*> windows;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      auto* window = new QWidget(nullptr, Qt::Window);
      window->resize(349, 177);
      auto* button = new QPushButton(QStringLiteral("Button1"), window);
      button->setGeometry(168, 56, 75, 25);
      window->show();
      window->raise();
      window->activateWindow();
      windows.push_back(window);
    }
    Application->ProcessMessages();
    for (QWidget* window : windows) delete window;
    windows.clear();
    Application->ProcessMessages();
  }
  state.counters["per_window"] = benchmark::Counter(
      n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The end step of Run with n windows open: the application destroys its components, the
// main window and with it every window it owns. A new main window is made for the next round.
void BM_EndOfProgram(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CloseAllSecondary();
  Application->ProcessMessages();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) ClickButton1();
    Application->ProcessMessages();
    state.ResumeTiming();
    Application->DestroyComponents();
    Application->ProcessMessages();
    state.PauseTiming();
    Application->CreateForm(Form1);
    Application->ShowMainForm();
    Application->ProcessMessages();
    gMemoLines = 1;
    state.ResumeTiming();
  }
}

// ---------------------------------------------------------------------------------------------
// In a child process

// Runs this executable with the given arguments and returns what it printed.
std::string RunChild(const std::vector<std::string>& args) {
  int out[2];
  if (pipe(out) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    static std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::_Exit(127);
  }
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(got));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return text;
}

long long NowNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// The real Run in a child with n windows open: from the main window's close request until
// the process has exited (the loop ends, every window goes, the toolkit shuts down, the
// units' finalisations run).
void BM_EndOfProgramRun(benchmark::State& state) {
  const std::string n = std::to_string(state.range(0));
  for (auto _ : state) {
    const std::string printed = RunChild({"--child", "end-of-program", n});
    const auto exited = NowNanoseconds();
    long long closeRequested = 0, runReturned = 0;
    if (std::sscanf(printed.c_str(), "%lld %lld", &closeRequested, &runReturned) != 2) {
      state.SkipWithError("the child did not report");
      break;
    }
    state.SetIterationTime(static_cast<double>(exited - closeRequested) / 1e9);
    state.counters["run_returned_s"] = static_cast<double>(runReturned - closeRequested) / 1e9;
  }
}

// Resident memory per open secondary window, Orvex's (range 0) against a bare Qt top-level
// window with one button (range 1), each in a fresh process.
void BM_MemoryPerWindow(benchmark::State& state) {
  const std::string kind = state.range(0) == 0 ? "orvex" : "bare";
  const std::string n = std::to_string(state.range(1));
  double bytes = 0;
  for (auto _ : state) {
    const std::string printed = RunChild({"--child", "memory", kind, n});
    if (printed.empty()) {
      state.SkipWithError("the child did not report");
      break;
    }
    bytes += std::atof(printed.c_str());
  }
  state.SetLabel(kind);
  state.counters["bytes_per_window"] = bytes / static_cast<double>(state.iterations());
}

long ResidentBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE);
}

void ProcessQtEvents() {
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

int ChildMemory(const char* kind, int n) {
  long before = 0;
  if (std::strcmp(kind, "orvex") == 0) {
    StartProgram();
    Form1->Button1Click(nullptr);  // the first window warms the caches every window shares
    Application->ProcessMessages();
    before = ResidentBytes();
    for (int i = 0; i < n; ++i) Form1->Button1Click(nullptr);
    Application->ProcessMessages();
  } else {
    static int argc = 1;
    static char arg0[] = "bare";
    static char* argv[] = {arg0, nullptr};
    auto* app = new QApplication(argc, argv);
    (void)app;
    auto openOne = [] {
      auto* window = new QWidget(nullptr, Qt::Window);
      window->resize(349, 177);
      auto* button = new QPushButton(QStringLiteral("Button1"), window);
      button->setGeometry(168, 56, 75, 25);
      window->show();
    };
    openOne();
    ProcessQtEvents();
    before = ResidentBytes();
    for (int i = 0; i < n; ++i) openOne();
    ProcessQtEvents();
  }
  std::printf("%.1f\n", static_cast<double>(ResidentBytes() - before) / n);
  std::fflush(stdout);
  std::_Exit(0);  // the windows' teardown is not what is measured here
}

}  // namespace

// Opening windows is measured first, while the main window's memo holds one line: once Button2
// has filled it with millions of lines, each window opened or closed over the main window
// costs the memo's repaint as well.
BENCHMARK(BM_Button1OpenAndClose)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQtOpenAndClose)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Button2Report)->Arg(1'000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndOfProgram)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndOfProgramRun)
    ->Arg(100)
    ->Arg(1'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerWindow)
    ->ArgNames({"bare", "windows"})
    ->Args({0, 500})
    ->Args({1, 500})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The offscreen platform warns at every raise(); thousands of lines would drown the table.
  setenv("QT_LOGGING_RULES", "default.warning=false", 0);
  if (argc >= 4 && std::strcmp(argv[1], "--child") == 0) {
    if (std::strcmp(argv[2], "end-of-program") == 0)
      return session::RunAndCloseWithWindowsOpen(std::atoi(argv[3]), NowNanoseconds);
    if (std::strcmp(argv[2], "memory") == 0 && argc >= 5)
      return ChildMemory(argv[3], std::atoi(argv[4]));
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  StartProgram();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The end of the program as in Run, without timing it.
  Application->DestroyComponents();
  return 0;
}
