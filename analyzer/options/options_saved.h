#pragma once
// The closing message of the option windows' "OK".

#include <QString>

// "更新完了" when the settings reached the store; otherwise a warning naming the file
// that could not be written (the new values still hold for this run).
void ShowOptionsSaved(bool written, const QString& storePath);
