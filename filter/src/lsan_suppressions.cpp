// LeakSanitizer's suppressions for the filter program of the sanitizer build, and only for it
// (the spooler starts the filter with an environment of its own, so LSAN_OPTIONS cannot reach it).
// libcups 2.4 does not free all of the cache that cupsMarkOptions makes for a PPD when the PPD is
// closed: the names of a PPD's two-sided option and choices and its presets' options stay, so
// every job on a PPD with Duplex or *APPrinterPreset would end with a leak report, and status 1.
// The suppression names the function that makes the cache; the allocation stacks are unwound in
// full, as libcups is built without frame pointers and the fast unwinder stops at its first frame.

// The sanitizer runtime looks these functions up by their names.
extern "C" const char* __lsan_default_suppressions();  // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options();       // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __asan_default_options();       // NOLINT(bugprone-reserved-identifier)

extern "C" const char* __lsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "leak:_ppdCacheCreateWithPPD\n";
}

// The filter's standard error is the job's log: no list of the suppressions used in it.
extern "C" const char* __lsan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "print_suppressions=0";
}

extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier)
  return "fast_unwind_on_malloc=0";
}
