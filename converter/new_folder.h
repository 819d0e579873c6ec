#pragma once
// "ﾃﾞｨﾚｸﾄﾘ作成" of the folder picker: one new folder inside the current one.

#include "platform/ui/run_failure.h"

#include <QString>
#include <optional>

namespace conv {

// Why `name` cannot name a folder inside the current one: a "/" in it, or "." / "..".
// Empty when it can.
QString newFolderNameRefusal(const QString& name);

// Creates `parent` (+ "/" unless it ends with one) + `name`, one level. nullopt when
// created; otherwise the failure with the system's reason.
std::optional<RunFailure> createFolder(const QString& parent, const QString& name);

}  // namespace conv
