#include "converter/file_kinds.h"

#include "converter/conv_types.h"

#include <QDir>
#include <QRegularExpression>

namespace conv {
namespace {

const char* const kKindTexts[kFileKindCount] = {
    "IISﾛｸﾞ(ｽﾀﾝﾀﾞｰﾄﾞ)形式 (in*.log)", "NASC形式 (nc*.log)", "拡張形式 (ex*.log)", "全Logﾌｧｲﾙ (*.log)",
    "全ﾌｧｲﾙ (*.*)",
};

// "*" any run of characters, "?" one character; everything else stands for itself.
QRegularExpression wildcard(const QString& pattern) {
  QString rx;
  for (const QChar ch : pattern) {
    if (ch == u'*') rx += QStringLiteral(".*");
    else if (ch == u'?') rx += u'.';
    else rx += QRegularExpression::escape(QString(ch));
  }
  return QRegularExpression(QRegularExpression::anchoredPattern(rx), QRegularExpression::CaseInsensitiveOption);
}

// As on the server, "*.*" takes names without a dot too.
bool everyFile(const QString& pattern) {
  return pattern.isEmpty() || pattern == QStringLiteral("*.*") || pattern == QStringLiteral("*");
}

}  // namespace

QStringList fileKindTexts() {
  QStringList texts;
  for (const char* t : kKindTexts) texts << QString::fromUtf8(t);
  return texts;
}

QString kindPattern(const QString& kindText) {
  const qsizetype open = kindText.lastIndexOf(u'(');
  if (open < 0) return {};
  return kindText.mid(open + 1).chopped(kindText.size() > open + 1 ? 1 : 0);
}

QString kindPattern(int index) {
  if (index < 0 || index >= kFileKindCount) return {};
  return kindPattern(QString::fromUtf8(kKindTexts[index]));
}

int preselectedFileKind(int convKind, int type) {
  const ConvType* t = convType(convKind, type);
  return t ? t->files : -1;
}

bool nameMatches(const QString& name, const QString& pattern) {
  return everyFile(pattern) || wildcard(pattern).match(name).hasMatch();
}

QStringList matchingFiles(const QString& folder, const QString& pattern) {
  const QStringList all = QDir(folder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  if (everyFile(pattern)) return all;
  const QRegularExpression rx = wildcard(pattern);
  QStringList found;
  for (const QString& name : all)
    if (rx.match(name).hasMatch()) found << name;
  return found;
}

}  // namespace conv
