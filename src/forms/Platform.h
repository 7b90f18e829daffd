// What the core needs from the operating system itself, beside the window system.
#pragma once

#include <cstdint>

#include "System.h"

namespace forms::platform {

// The running program's executable: its full path, and its file name without the directory.
String ExecutablePath();
String ExecutableFileName();

// The text with every character in lower case, character by character, as the system maps it.
String LowerCase(const String& text);

// The system's own text for one of its error codes.
String SystemErrorText(unsigned code);

struct ModuleInfo {
  String FileName;  // without the directory
  std::uintptr_t Base = 0;
};
// The executable or library whose code holds the address.
ModuleInfo ModuleOf(const void* address);

// Called while an exception that nothing caught is on its way to std::terminate: the address
// of the code that raised it, or null where it cannot be told.
const void* ThrowSite();

}  // namespace forms::platform
