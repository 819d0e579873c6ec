// libFuzzer program: see csv_input.h.

#include "fuzz/csv_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::CsvInput(data, size); }
