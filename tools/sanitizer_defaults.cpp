// Linked into the application binary in sanitizer builds only.
//
// On an X display the application loads the GL driver and D-Bus, which are
// built without frame pointers; the quick unwinder then stops at their first
// frame, and a leak report cannot tell whose allocation it is, so no
// suppression by library name (tools/lsan-suppressions.txt) can match it.
// Unwinding fully at each allocation costs little in the short runs of the
// binary that the tests make. ASAN_OPTIONS from the environment still apply.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
