#pragma once
// Numbers of the program's own run-time failures, shown as "(ｴﾗｰｺｰﾄﾞN)" in the error
// boxes. They follow the classic run-time error numbering that users of log tools know.
// The engine's result codes are a different family (db::engine_code) and only ever
// travel inside a db::DbError.

namespace run_error {
constexpr int Internal = 5;           // an unexpected failure inside the program
constexpr int OutOfMemory = 7;
constexpr int BadValue = 13;          // a log value that does not convert
constexpr int FileNotFound = 53;      // a file that cannot be opened
constexpr int ReadFailed = 57;        // reading a file failed part way
constexpr int WriteFailed = 61;       // writing failed (full disk, say)
constexpr int PastEnd = 62;           // a file ended before its first lines
constexpr int PathAccess = 70;        // a file that cannot be replaced or removed
constexpr int CannotCreate = 75;      // a file that cannot be created
constexpr int NotOpen = 91;           // a database that was to be open is not
}  // namespace run_error
