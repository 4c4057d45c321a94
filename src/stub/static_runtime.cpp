// What keeps the statically linked C library sound in vlt-stub (see
// CMakeLists.txt): the program never loads a shared object, never loads
// locale data, and asks the name services only through the modules built
// into the static C library. The wrappers replace every call of dlopen and
// setlocale in the program and its static libraries (-Wl,--wrap=...).
//
// Also here: the program leaves no file behind on a recipient's machine.
// FLTK reads its options from preference files (~/.fltk/fltk.org/fltk.prefs
// and the system's) and writes them back, making the folders on the way,
// the first time any widget asks for an option; the wrappers of fl_fopen
// and fl_make_path_for_file let it read them but never write or make one.
#include <nss.h>

#include <clocale>
#include <cstdio>
#include <cstring>

extern "C" {

char* __real_setlocale(int category, const char* locale);

// A shared object would arrive with its own C library. The callers (libX11
// for libXcursor, FLTK for libXrandr) carry on without it.
void* __wrap_dlopen(const char*, int) { return nullptr; }

// Every locale asked for becomes the built-in "C" one; a query still
// answers.
char* __wrap_setlocale(int category, const char* locale) {
  return __real_setlocale(category, locale == nullptr ? nullptr : "C");
}

FILE* __real_fl_fopen(const char* name, const char* mode);

// Only for reading: the program writes no preference file.
FILE* __wrap_fl_fopen(const char* name, const char* mode) {
  if (mode == nullptr || mode[0] != 'r' || std::strchr(mode, '+') != nullptr) return nullptr;
  return __real_fl_fopen(name, mode);
}

// The folders of a preference file are never made.
void __wrap_fl_make_path_for_file(const char*) {}

}  // extern "C"

namespace {

// Before main: look-ups of users and hosts use the built-in "files" and
// "dns" modules only; a service named in /etc/nsswitch.conf that lives in
// a shared object (systemd, mdns, sss, ...) would have to be loaded.
[[gnu::constructor]] void useBuiltInNameServices() {
  ::__nss_configure_lookup("passwd", "files");
  ::__nss_configure_lookup("group", "files");
  ::__nss_configure_lookup("hosts", "files dns");
}

}  // namespace
