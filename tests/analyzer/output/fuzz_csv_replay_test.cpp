// The seeds of fuzz_csv and every input that once made it fail, run through its check.

#include "tests/support/fuzz_replay.h"
#include "fuzz/csv_input.h"

#include <gtest/gtest.h>

TEST(FuzzReplay, CsvInput) { REPLAY_FUZZ_INPUTS("fuzz_csv", fuzz::CsvInput); }
