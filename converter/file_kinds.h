#pragma once
// The file kinds of the manual conversion window and the files of a folder that a kind's
// pattern finds.

#include <QString>
#include <QStringList>

namespace conv {

constexpr int kFileKindCount = 5;
// "全ﾌｧｲﾙ (*.*)": shown for picking single files, never converted as a whole.
constexpr int kAllFilesKind = 4;

// The five list texts, in list order.
QStringList fileKindTexts();

// The pattern of the kind at `index` (the one its list text shows in brackets), ""
// outside the list.
QString kindPattern(int index);

// The file kind that a conversion type preselects (0 in*.log, 1 nc*.log, 2 ex*.log);
// -1 for no type or one outside the kind's table.
int preselectedFileKind(int convKind, int type);

// Whether a file name matches a pattern of the file-name syntax (platform/db/wildcard.h),
// ignoring letter case as the server does. "*.*" (and "") stand for every file, with or
// without a dot.
bool nameMatches(const QString& name, const QString& pattern);

// The visible files of `folder` that match `pattern`, sorted by name ignoring case.
// A folder that is missing or cannot be read gives an empty list.
QStringList matchingFiles(const QString& folder, const QString& pattern);

}  // namespace conv
