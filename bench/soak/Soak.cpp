// A long session of opening and closing windows, with the resident memory sampled as it goes.
// Each cycle opens a window with Button3 and closes it by its own button, then opens one with
// Button1 and closes it by its own button; the event loop runs after each, so each window is
// released as in a real session. Every window freed shows as memory that returns: after the
// warm-up, only the window list's own entries may accumulate.
//   orvex-soak [cycles] [sample-every] [csv-file]
// Writes "cycle,resident_kib,list_entries,live_forms" to the CSV file and a summary to stdout.
// Works on both backends; the resident memory is read from the operating system.
#ifdef _WIN32
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Forms.h"
#include "Session.h"

namespace {

long long ResidentBytes() {
#ifdef _WIN32
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long long>(counters.WorkingSetSize);
#else
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = -1;
    std::fclose(f);
  }
  return resident < 0 ? -1 : static_cast<long long>(resident) * sysconf(_SC_PAGESIZE);
#endif
}

// Opens a window by the main window's button and closes it by its own; false if no window
// opened.
bool OpenAndClose(void (TForm1::*click)(TObject*)) {
  (Form1->*click)(nullptr);
  Application->ProcessMessages();  // the window is shown and painted
  const std::vector<TForm2*> open = session::SecondaryWindows();
  if (open.empty()) return false;
  open.back()->Button1Click(nullptr);
  Application->ProcessMessages();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const long cycles = argc > 1 ? std::atol(argv[1]) : 100000;
  const long every = argc > 2 ? std::atol(argv[2]) : 1000;
  const std::string csvName = argc > 3 ? argv[3] : "soak.csv";
  // Memory settles once the caches of the first windows are filled: a tenth of the run.
  const long warmUp = cycles / 10;
  FILE* csv = std::fopen(csvName.c_str(), "w");
  if (!csv || cycles <= 0 || every <= 0) {
    std::fprintf(stderr, "usage: orvex-soak [cycles] [sample-every] [csv-file]\n");
    return 2;
  }

  session::StartProgram();

  std::fprintf(csv, "cycle,resident_kib,list_entries,live_forms\n");
  long long atWarmUp = -1, peak = 0, last = 0;
  for (long cycle = 0; cycle <= cycles; ++cycle) {
    if (cycle > 0) {
      if (!OpenAndClose(&TForm1::Button3Click) || !OpenAndClose(&TForm1::Button1Click)) {
        std::fprintf(stderr, "cycle %ld: no secondary window opened\n", cycle);
        return 1;
      }
    }
    if (cycle % every == 0 || cycle == warmUp) {
      const long long resident = ResidentBytes();
      const size_t live = forms::LiveForms().size();
      std::fprintf(csv, "%ld,%lld,%ld,%zu\n", cycle, resident / 1024, cycle, live);
      std::fflush(csv);
      if (cycle == warmUp) atWarmUp = resident;
      if (cycle >= warmUp && resident > peak) peak = resident;
      last = resident;
      if (live != 1) {
        std::fprintf(stderr, "cycle %ld: %zu forms alive, expected the main window alone\n", cycle,
                     live);
        return 1;
      }
      if (cycle % (every * 10) == 0) {
        std::printf("cycle %ld: resident %.1f MiB\n", cycle,
                    static_cast<double>(resident) / 1048576);
        std::fflush(stdout);
      }
    }
  }
  std::fclose(csv);

  // Each Button1 cycle adds one entry to the window list; after the warm-up that is what may
  // grow, plus one MiB for the allocator's and the toolkit's own fluctuation.
  const long long entries = cycles - warmUp;
  const long long allowed = entries * static_cast<long long>(sizeof(void*)) + 1024 * 1024;
  const long long growth = peak - atWarmUp;
  std::printf(
      "cycles %ld, warm-up %ld; resident at warm-up %.2f MiB, at end %.2f MiB, peak %.2f MiB\n",
      cycles, warmUp, atWarmUp / 1048576.0, last / 1048576.0, peak / 1048576.0);
  std::printf(
      "growth after warm-up (peak) %.1f KiB, allowed %.1f KiB (%lld entries x %zu bytes + 1 MiB): "
      "%s\n",
      growth / 1024.0, allowed / 1024.0, entries, sizeof(void*),
      growth <= allowed ? "met" : "NOT met");
  return 0;
}
