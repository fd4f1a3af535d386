// The sanitizers' options, built into every program of a sanitized build
// (the tests, the programs they start, the fuzzers), so that a test runs
// the same however it is started. The environment's *SAN_OPTIONS still
// override them.
extern "C" {

#define BRIVEL_SANITIZER_HOOK __attribute__((used, visibility("default")))

BRIVEL_SANITIZER_HOOK const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0";
}

BRIVEL_SANITIZER_HOOK const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

BRIVEL_SANITIZER_HOOK const char* __lsan_default_options() {
    return "print_suppressions=0";
}

// Caches that system libraries keep for the life of the process and never
// free; they are not the program's leaks.
BRIVEL_SANITIZER_HOOK const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libSDL2\n"
           "leak:libX11.so\n"
           "leak:libdbus-1.so\n";
}
}
