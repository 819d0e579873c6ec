// The seeds of fuzz_convlog and every input that once made it fail, run through its check.

#include "tests/support/fuzz_replay.h"
#include "fuzz/convlog_input.h"

#include <gtest/gtest.h>

TEST(FuzzReplay, ConvlogInput) { REPLAY_FUZZ_INPUTS("fuzz_convlog", fuzz::ConvlogInput); }
