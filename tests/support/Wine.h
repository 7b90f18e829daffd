// Tells whether the tests run under Wine rather than Windows, for the few places where Wine's
// own implementation of a system part differs from Windows in a way a test cannot avoid, and
// whether this process is emulated by qemu in user mode (the 32-bit build on a kernel that runs
// no 32-bit code), where a process with two or more threads does not run soundly.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cpuid.h>

#include <cstring>
#include <string>
#endif

#include <cstdio>

namespace testing_support {

inline bool RunningUnderWine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

// Whether the instructions of this process are translated by qemu in user mode: the processor
// it runs on answers CPUID as qemu's translating CPU, while the kernel, whose /proc/cpuinfo Wine
// shows on drive Z:, runs on another (under full-system emulation the kernel names the same
// one). qemu's user mode runs every thread of a process on one emulated processor state and
// mishandles a second thread: such a process can crash or hang.
inline bool EmulatedByQemuUserMode() {
#ifdef _WIN32
  static const bool emulated = [] {
    unsigned words[12] = {};
    unsigned highest = 0, unused = 0;
    __cpuid(0x80000000u, highest, unused, unused, unused);
    if (highest < 0x80000004u) return false;
    for (unsigned i = 0; i < 3; ++i)
      __cpuid(0x80000002u + i, words[i * 4], words[i * 4 + 1], words[i * 4 + 2], words[i * 4 + 3]);
    char brand[sizeof words + 1] = {};
    std::memcpy(brand, words, sizeof words);
    const std::string processor = brand;
    if (processor.find("QEMU TCG") == std::string::npos || !RunningUnderWine()) return false;
    std::string cpuinfo;
    const HANDLE file = CreateFileW(L"Z:\\proc\\cpuinfo", GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
      cpuinfo.append(buffer, read);
    CloseHandle(file);
    return !cpuinfo.empty() && cpuinfo.find("QEMU TCG") == std::string::npos;
  }();
  return emulated;
#else
  return false;
#endif
}

// Says that the current test is skipped, and why, in the words CTest reads as a skip
// (gtest_discover_tests' SKIP_REGULAR_EXPRESSION); the test then returns. For a process
// emulated by qemu in user mode, where GTEST_SKIP cannot serve: it makes a thread-local value
// of GoogleTest's, whose first use in a Windows program starts a thread, and the process then
// crashed there.
inline void ReportSkipped(const char* reason) {
  std::printf("[  SKIPPED ] %s\n", reason);
  std::fflush(stdout);
}

}  // namespace testing_support
