// The sanitizers' settings for every program of a sanitizer build, compiled into the program
// itself, so that it behaves alike however it is started: by ctest with or without a preset,
// from a script, or by hand. Variables in the environment still take precedence.
#include <sanitizer/common_interface_defs.h>

extern "C" {

__attribute__((used, visibility("default"))) const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=1";
}

__attribute__((used, visibility("default"))) const char* __ubsan_default_options() {
  return "print_stacktrace=1:halt_on_error=1";
}

__attribute__((used, visibility("default"))) const char* __lsan_default_options() {
  return "print_suppressions=0";
}

// Caches that system libraries keep for the life of the process and never free (GLib's are
// GTK's platform theme's), and the protocol objects that Qt's Wayland platform leaves to the
// end of the process.
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libwayland-client.so\n";
}
}
