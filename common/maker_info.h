#pragma once
// Who makes the program and where to find it; shown by the version window and the help
// command.

inline constexpr const char* kMakerName = "Tavrin 開発チーム";
inline constexpr const char* kMakerContact = "連絡先： tavrin@example.org";
inline constexpr const char* kMakerUrl = "https://tavrin.example.org/";
