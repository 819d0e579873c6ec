// The seeds of fuzz_cmdline and every input that once made it fail, run through its check.

#include "tests/support/fuzz_replay.h"
#include "fuzz/cmdline_input.h"

#include <gtest/gtest.h>

TEST(FuzzReplay, CmdLineInput) { REPLAY_FUZZ_INPUTS("fuzz_cmdline", fuzz::CmdLineInput); }
