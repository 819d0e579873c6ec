#include "analyzer/browse/list_texts.h"

#include "analyzer/browse/browse_state.h"

#include <gtest/gtest.h>

TEST(ListWindowTexts, CaptionsAndLabels) {
  EXPECT_EQ(ViewCaption(ViewAll, true), QStringLiteral("全ｱﾄﾞﾚｽ表示(正常ｱｸｾｽ分)"));
  EXPECT_EQ(ViewCaption(ViewErrors, true), QStringLiteral("ｱｸｾｽｴﾗｰ表示"));
  EXPECT_EQ(FrameCaption(ViewGlobal), QStringLiteral("表示内容：ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ"));

  EXPECT_EQ(ViewLabel(ViewPrivate, true), QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ対象[正常ｱｸｾｽ分のみ]"));
  EXPECT_EQ(ViewLabel(ViewErrors, true), QStringLiteral("ｱｸｾｽｴﾗｰ対象"));
  EXPECT_EQ(ViewLabel(ViewNone, false), QString());
}

TEST(ListWindowTexts, OneCountAfterRepeatedResearches) {
  QString caption = QStringLiteral("全ｱﾄﾞﾚｽ表示");
  for (qint64 n : {9, 10, 1234}) caption = CaptionWithCount(caption, n);
  EXPECT_EQ(caption, QStringLiteral("全ｱﾄﾞﾚｽ表示：抽出件数 1,234件"));
  EXPECT_EQ(CaptionWithCount(caption, 0), QStringLiteral("全ｱﾄﾞﾚｽ表示：抽出件数 0件"));
  EXPECT_EQ(ListStatusText(QStringLiteral("【2003.01.01～2003.01.31】"), 12345, 678,
                           QStringLiteral("全ｱﾄﾞﾚｽ対象")),
            QStringLiteral("【2003.01.01～2003.01.31】総ﾚｺｰﾄﾞ数 12,345件 ／ 抽出件数 678件（全ｱﾄﾞﾚｽ対象）"));
}
