// The seeds of fuzz_log_import and every input that once made it fail, run through its check.

#include "tests/support/fuzz_replay.h"
#include "fuzz/log_import_input.h"

#include <gtest/gtest.h>

TEST(FuzzReplay, LogImportInput) { REPLAY_FUZZ_INPUTS("fuzz_log_import", fuzz::LogImportInput); }
