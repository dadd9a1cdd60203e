// AddressSanitizer's settings for the fuzzers, which run the code under test
// thousands of times a second in one process. ASAN_OPTIONS still overrides
// them.
//
// Freed memory is kept out of use for a while so that a use after free is
// caught; by default the last 256 MiB of it, so that nearly every allocation
// is memory the kernel has to map afresh, which costs more than a run of the
// program. 16 MiB is still the allocations of many runs.
// The name is the sanitizer's own hook.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
