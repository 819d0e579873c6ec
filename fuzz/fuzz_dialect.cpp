// libFuzzer program: see dialect_input.h.

#include "fuzz/dialect_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::DialectInput(data, size); }
