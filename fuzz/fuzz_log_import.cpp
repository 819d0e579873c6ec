// libFuzzer program: see log_import_input.h.

#include "fuzz/log_import_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::LogImportInput(data, size); }
