// libFuzzer program: see convlog_input.h.

#include "fuzz/convlog_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::ConvlogInput(data, size); }
