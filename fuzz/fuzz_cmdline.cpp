// libFuzzer program: see cmdline_input.h.

#include "fuzz/cmdline_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::CmdLineInput(data, size); }
