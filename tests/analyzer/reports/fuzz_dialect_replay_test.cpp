// The seeds of fuzz_dialect and every input that once made it fail, run through its check.

#include "tests/support/fuzz_replay.h"
#include "fuzz/dialect_input.h"

#include <gtest/gtest.h>

TEST(FuzzReplay, DialectInput) { REPLAY_FUZZ_INPUTS("fuzz_dialect", fuzz::DialectInput); }
