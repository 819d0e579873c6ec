#pragma once
// Numbers of the program's own run-time failures, shown as "(ｴﾗｰｺｰﾄﾞN)" in the error
// boxes. They follow the classic run-time error numbering that users of log tools know.
// The engine's result codes are a different family (db::engine_code); a code says which
// family it belongs to (ErrorCode::Source).

#include "platform/ui/run_failure.h"

namespace run_error {
constexpr ErrorCode Internal = ErrorCode::program(5);        // an unexpected failure inside the program
constexpr ErrorCode OutOfMemory = ErrorCode::program(7);
constexpr ErrorCode BadValue = ErrorCode::program(13);       // a log value that does not convert
constexpr ErrorCode FileNotFound = ErrorCode::program(53);   // a file that cannot be opened
constexpr ErrorCode ReadFailed = ErrorCode::program(57);     // reading a file failed part way
constexpr ErrorCode WriteFailed = ErrorCode::program(61);    // writing failed (full disk, say)
constexpr ErrorCode PastEnd = ErrorCode::program(62);        // a file ended before its first lines
constexpr ErrorCode PathAccess = ErrorCode::program(70);     // a file that cannot be replaced or removed
constexpr ErrorCode CannotCreate = ErrorCode::program(75);   // a file that cannot be created
constexpr ErrorCode NotOpen = ErrorCode::program(91);        // a database that was to be open is not
}  // namespace run_error
