#pragma once

#include <cstdio>
#include <cstdlib>

namespace vorlant::fuzz {

// A broken promise: said on standard error, then an abort, which the fuzzer
// reports as a crash with the input that caused it.
inline void check(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", promise);
  std::abort();
}

}  // namespace vorlant::fuzz
