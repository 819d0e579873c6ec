#pragma once
// Small text and number routines shared by both programs.

#include <QDateTime>
#include <QString>
#include <QStringList>

// Splits at the last "/": mode 0 the folder part including the separator,
// 1 the name after it, 2 folder + "/" + name, anything else "".
QString SplitPath(const QString& path, int mode);

// Splits `text` at the delimiters chosen by `code` (0 blank and tab, 1 tab, 2 blank,
// -1 NUL, -2 NUL blank and tab, other values the character with that code) into at
// most 100 non-empty pieces. A piece holding "/" that does not start with "/" is
// joined, after one blank, to the previous kept piece when that one starts with "/",
// so an unquoted path with blanks comes back whole. Pieces are neither trimmed nor
// unquoted.
QStringList GetCmdL(const QString& text, int code);
constexpr int kMaxCmdPieces = 100;

// Replaces every exact occurrence, left to right, resuming after each replacement.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

// Rounding of the tallies: 1 down, 2 up, 3 half up, 4 up to a half step; d is the
// decimal position (d = -1 keeps one decimal). Other modes return v.
float RoundValue(double v, int mode, int d);

// "【yyyy.mm.dd】" for a one-day period, else "【first～last】".
QString PeriodLabel(const QDateTime& first, const QDateTime& last);

// Number formatted "#,##0".
QString FormatCount(qint64 n);

// The text with its line breaks (CR LF or LF) turned into blanks, for one line of a log.
QString OneLine(QString text);

// A folder path ending in "/" (one is added when missing), to put a name after.
QString WithSlash(const QString& folder);
