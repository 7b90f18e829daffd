// The soak's floor: the same session made with the Windows API alone. Each cycle opens a
// secondary window (Form2's size and button, owned by the main window, shown and brought to
// the front) and destroys it, twice, the messages handled after each step, as bench/soak's
// cycle opens and closes two of Orvex's windows. What this program's working set does over
// the cycles is what the window system does on its own; Orvex's soak is read against it.
//   bare-soak [cycles] [sample-every] [csv-file]
// Writes "cycle,resident_kib,list_entries,live_forms" (no list here: 0 entries, 1 window) to
// the CSV file and a summary to stdout.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Bare.h"

namespace {

void PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

long long WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return -1;
  return static_cast<long long>(counters.WorkingSetSize);
}

void OpenAndClose(HWND owner) {
  const HWND window = bare::CreateForm(L"Form2", 349, 177, owner);
  bare::CreateButton(window, L"Button1", 168, 56, 75, 25);
  bare::Show(window);
  PumpMessages();
  DestroyWindow(window);
  PumpMessages();
}

}  // namespace

int main(int argc, char** argv) {
  const long cycles = argc > 1 ? std::atol(argv[1]) : 20000;
  const long every = argc > 2 ? std::atol(argv[2]) : 1000;
  const std::string csvName = argc > 3 ? argv[3] : "soak-floor.csv";
  const long warmUp = cycles / 10;
  FILE* csv = std::fopen(csvName.c_str(), "w");
  if (!csv || cycles <= 0 || every <= 0) {
    std::fprintf(stderr, "usage: bare-soak [cycles] [sample-every] [csv-file]\n");
    return 2;
  }
  bare::RegisterFormClass();
  const HWND main = bare::CreateForm(L"Form1", 447, 201, nullptr);
  bare::CreateMemo(main, L"Memo1", 0, 0, 281, 201);
  bare::Show(main);
  PumpMessages();

  std::fprintf(csv, "cycle,resident_kib,list_entries,live_forms\n");
  long long atWarmUp = -1, peak = 0, last = 0;
  for (long cycle = 0; cycle <= cycles; ++cycle) {
    if (cycle > 0) {
      OpenAndClose(main);
      OpenAndClose(main);
    }
    if (cycle % every == 0 || cycle == warmUp) {
      const long long resident = WorkingSet();
      std::fprintf(csv, "%ld,%lld,0,1\n", cycle, resident / 1024);
      std::fflush(csv);
      if (cycle == warmUp) atWarmUp = resident;
      if (cycle >= warmUp && resident > peak) peak = resident;
      last = resident;
      if (cycle % (every * 10) == 0) {
        std::printf("cycle %ld: resident %.1f MiB\n", cycle,
                    static_cast<double>(resident) / 1048576);
        std::fflush(stdout);
      }
    }
  }
  std::fclose(csv);
  std::printf(
      "cycles %ld, warm-up %ld; resident at warm-up %.2f MiB, at end %.2f MiB, peak %.2f MiB\n",
      cycles, warmUp, atWarmUp / 1048576.0, last / 1048576.0, peak / 1048576.0);
  std::printf("growth after warm-up (peak) %.1f KiB\n", (peak - atWarmUp) / 1024.0);
  return 0;
}
