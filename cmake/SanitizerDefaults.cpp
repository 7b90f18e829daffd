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
// GTK's platform theme's), the protocol objects that Qt's Wayland platform leaves to the end of
// the process, and what Mesa's EGL and the graphics driver it loads keep from their start-up
// to the end of the process (Qt's Wayland platform starts them to learn whether a window may
// draw its own frame; the program draws nothing through them). Each entry names a library: an
// allocation is set aside only when that library's code is on its stack, which the program's
// own allocations never have. One names a function of the C library instead: the list of
// folders it builds from LOCPATH when it loads a locale the environment names, kept to the end
// of the process (the title's tests load a Turkish locale that way).
__attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:__argz_add_sep\n"
         "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libwayland-client.so\n"
         "leak:libEGL_mesa.so\n";
}
}
