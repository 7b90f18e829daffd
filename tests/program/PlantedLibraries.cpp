// Starts a copy of Orvex.exe from a folder, with the working folder another, where both hold
// libraries named as system libraries loaded while it runs (shcore.dll, uxtheme.dll ...): a
// release is a zip run from wherever it was unpacked, a download folder as often as not. Each
// planted library marks any process it is loaded into (PlantedLibrary.cpp). The program is
// walked far enough to have loaded them (its main window shown, Button4's box opened and
// closed), closed, and no mark may be left. Exit code 0 when all held.
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramWindows.h"

using program::Check;
using program::Program;
using program::WaitFor;

namespace {

// The libraries the program loads by name, and libraries the system's own load into it on
// its behalf (as Wine's +loaddll channel lists them).
const wchar_t* const kPlanted[] = {L"shcore.dll",  L"uxtheme.dll", L"version.dll",
                                   L"propsys.dll", L"oleacc.dll",  L"windowscodecs.dll",
                                   L"imm32.dll",   L"dwmapi.dll"};

bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s Orvex.exe planted-library.dll\n", argv[0]);
    return 2;
  }
  const std::wstring exe = program::WinePath(argv[1]);
  const std::wstring library = program::WinePath(argv[2]);

  wchar_t temp[MAX_PATH];
  if (!GetTempPathW(MAX_PATH, temp)) {
    Check(false, "finding the temporary folder");
    return 1;
  }
  const std::wstring root =
      std::wstring(temp) + L"orvex-planted-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring programFolder = root + L"\\program";
  const std::wstring workingFolder = root + L"\\working";
  bool ready = CreateDirectoryW(root.c_str(), nullptr) &&
               CreateDirectoryW(programFolder.c_str(), nullptr) &&
               CreateDirectoryW(workingFolder.c_str(), nullptr) &&
               CopyFileW(exe.c_str(), (programFolder + L"\\Orvex.exe").c_str(), TRUE);
  std::vector<std::wstring> marks;
  for (const std::wstring& folder : {programFolder, workingFolder}) {
    for (const wchar_t* name : kPlanted) {
      ready = ready && CopyFileW(library.c_str(), (folder + L"\\" + name).c_str(), TRUE);
      marks.push_back(folder + L"\\" + name + L".loaded");
    }
  }
  if (!Check(ready,
             "a folder with Orvex.exe and planted libraries, and a working folder with "
             "planted libraries, under " +
                 program::Utf8(root) +
                 (ready ? "" : " (error " + std::to_string(GetLastError()) + ")")))
    return 1;

  Program program;
  const std::string copy = program::Utf8(programFolder + L"\\Orvex.exe");
  if (!program.Start(copy, false, 0, workingFolder)) return 1;
  HWND form1 = program.AwaitMainWindow();
  if (form1) {
    // Button4's box: the program's boxes ask for the newer functions too.
    HWND button4 = program::Child(form1, L"Button4");
    if (Check(button4 != nullptr, "Form1 has Button4")) {
      PostMessageW(button4, BM_CLICK, 0, 0);
      HWND box = nullptr;
      if (WaitFor([&] { return (box = program.OpenBox()) != nullptr; }, "Button4's box to open"))
        PostMessageW(box, WM_CLOSE, 0, 0);
      WaitFor([&] { return program.OpenBox() == nullptr; }, "Button4's box to close");
    }
  }
  program.Close(form1, "started among planted libraries");

  for (const std::wstring& mark : marks) {
    const bool loaded = Exists(mark);
    Check(!loaded,
          "the planted " + program::Utf8(mark.substr(0, mark.size() - 7)) +
              (loaded ? " was loaded: it left " + program::Utf8(mark) : " stayed unloaded"));
  }
  for (const std::wstring& folder : {programFolder, workingFolder}) {
    for (const wchar_t* name : kPlanted) {
      DeleteFileW((folder + L"\\" + name + L".loaded").c_str());
      DeleteFileW((folder + L"\\" + name).c_str());
    }
  }
  DeleteFileW((programFolder + L"\\Orvex.exe").c_str());
  RemoveDirectoryW(programFolder.c_str());
  RemoveDirectoryW(workingFolder.c_str());
  RemoveDirectoryW(root.c_str());
  return program::Result();
}
