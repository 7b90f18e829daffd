// mingw-w64 has no <sys/wait.h>. The tests include it for the POSIX exit status macros, which
// they use only off Windows, where std::system already returns the exit code.
#pragma once
