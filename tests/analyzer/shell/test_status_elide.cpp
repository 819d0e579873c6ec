#include "analyzer/shell/status_elide.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// One unit per character, so that widths in the cases below read as lengths.
int length(const QString& t) { return int(t.size()); }

const QString kStatus =
    QStringLiteral("【2016.12.01～2016.12.31】総ﾚｺｰﾄﾞ数 1,234,567件 ／ 抽出件数 374件（全ｱﾄﾞﾚｽ対象）");

// Every number of the cut text is whole: a number the original has, not a piece of one.
void expectWholeNumbers(const QString& cut) {
  static const QRegularExpression number(QStringLiteral("[0-9][0-9,.]*[0-9]|[0-9]"));
  const QString head = cut.endsWith(QChar(0x2026)) ? cut.chopped(1) : cut;
  auto it = number.globalMatch(head);
  while (it.hasNext()) {
    const auto m = it.next();
    const qsizetype end = m.capturedEnd();
    const bool goesOn = end < kStatus.size() && (kStatus[end].isDigit() || kStatus[end] == u',' || kStatus[end] == u'.') &&
                        end + 1 < kStatus.size() && kStatus[end + 1].isDigit();
    EXPECT_FALSE(goesOn) << "number cut in " << cut.toStdString();
  }
}

}  // namespace

TEST(StatusElide, CutsAtTheCoarsestWholePartThatFits) {
  const struct {
    int width;
    const char* expected;
  } cases[] = {
      {1000, "【2016.12.01～2016.12.31】総ﾚｺｰﾄﾞ数 1,234,567件 ／ 抽出件数 374件（全ｱﾄﾞﾚｽ対象）"},
      {int(kStatus.size()), "【2016.12.01～2016.12.31】総ﾚｺｰﾄﾞ数 1,234,567件 ／ 抽出件数 374件（全ｱﾄﾞﾚｽ対象）"},
      // Short of the whole: the sections end before "（" and before "／".
      {int(kStatus.size()) - 1, "【2016.12.01～2016.12.31】総ﾚｺｰﾄﾞ数 1,234,567件 ／ 抽出件数 374件…"},
      {48, "【2016.12.01～2016.12.31】総ﾚｺｰﾄﾞ数 1,234,567件…"},
      // The first section alone.
      {40, "【2016.12.01～2016.12.31】…"},
      // Inside the period: words, then characters, but never into a date's number.
      {13, "【2016.12.01～…"},
      {12, "【2016.12.01…"},
      {10, "【…"},
      {1, "…"},
      {0, "…"},
  };
  for (const auto& c : cases) {
    const QString cut = ElideStatusText(kStatus, c.width, length);
    EXPECT_EQ(cut, QString::fromUtf8(c.expected)) << c.width;
    EXPECT_LE(length(cut), std::max(c.width, 1)) << c.width;
  }
}

TEST(StatusElide, NoWidthSplitsANumber) {
  for (int width = 0; width <= kStatus.size(); ++width) expectWholeNumbers(ElideStatusText(kStatus, width, length));
  // A text of nothing but one long number is kept whole or not at all.
  const QString n = QStringLiteral("12,345,678");
  EXPECT_EQ(ElideStatusText(n, 9, length), QStringLiteral("…"));
  EXPECT_EQ(ElideStatusText(n, 10, length), n);
}
