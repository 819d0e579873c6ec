#pragma once
// How a fuzz input's check reports a wrong result: the fuzz programs abort (libFuzzer
// keeps the input), the regression tests define FUZZ_FAIL to throw before including.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#ifndef FUZZ_FAIL
#define FUZZ_FAIL(what)                                   \
  do {                                                    \
    std::fprintf(stderr, "fuzz check failed: %s\n", what); \
    std::abort();                                         \
  } while (0)
#endif

#define FUZZ_CHECK(cond) \
  do {                   \
    if (!(cond)) FUZZ_FAIL(#cond); \
  } while (0)
