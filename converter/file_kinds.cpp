/*
 * Keeps the five file kinds as pairs of list text and wildcard pattern, indexed by list position.
 * Lists the files of a folder whose names match a kind's pattern, using the shared file-name
 * wildcard syntax. The kind a conversion type preselects comes from that type's `files` field in
 * the type table.
 */
#include "converter/file_kinds.h"

#include "converter/conv_types.h"
#include "platform/db/wildcard.h"

#include <QDir>

namespace conv {
namespace {

struct FileKind {
  const char* text;
  const char* pattern;
};

// The pattern is kept beside its list text, never read back out of it.
const FileKind kKinds[kFileKindCount] = {
    {"IISﾛｸﾞ(ｽﾀﾝﾀﾞｰﾄﾞ)形式 (in*.log)", "in*.log"},
    {"NASC形式 (nc*.log)", "nc*.log"},
    {"拡張形式 (ex*.log)", "ex*.log"},
    {"全Logﾌｧｲﾙ (*.log)", "*.log"},
    {"全ﾌｧｲﾙ (*.*)", "*.*"},
};

}  // namespace

QStringList fileKindTexts() {
  QStringList texts;
  for (const FileKind& k : kKinds) texts << QString::fromUtf8(k.text);
  return texts;
}

QString kindPattern(int index) {
  // An index outside the list gives an empty pattern, which nameMatches and matchingFiles both
  // treat as every file.
  if (index < 0 || index >= kFileKindCount) return {};
  return QString::fromUtf8(kKinds[index].pattern);
}

int preselectedFileKind(int convKind, int type) {
  const ConvType* t = convType(convKind, type);
  return t ? t->files : -1;
}

bool nameMatches(const QString& name, const QString& pattern) {
  return pattern.isEmpty() || db::fileNameMatches(pattern, name);
}

QStringList matchingFiles(const QString& folder, const QString& pattern) {
  // The names are sorted ignoring case before filtering, so the matches keep that order. The
  // pattern is built once and then tried on each name.
  const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  if (pattern.isEmpty()) return all;
  const db::WildcardPattern wanted(pattern, db::WildcardPattern::Syntax::FileName);
  QStringList found;
  for (const QString& name : all)
    if (wanted.matches(name)) found << name;
  return found;
}

}  // namespace conv
