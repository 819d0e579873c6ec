/*
 * Checks the cp932 helpers: a round trip from text to bytes and back, the plain-ASCII test and its
 * decoding, and cutting text to a byte budget. Half-width katakana count as one byte and kanji as
 * two, so a byte limit can fall inside a character, and cutBytes must stop before that character.
 */
#include "common/cp932.h"

#include <gtest/gtest.h>

TEST(Cp932, RoundTripsJapaneseAndTakesTheAsciiPath) {
  const QString text = QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ 接続日時");
  const QByteArray bytes = cp932::encode(text);
  // Thirteen half-width characters, one space and four kanji at two bytes each add up to 13 + 1 +
  // 8 = 22 bytes.
  EXPECT_EQ(bytes.size(), 13 + 1 + 8);  // half-width katakana take one byte, kanji two
  EXPECT_EQ(cp932::decode(std::string_view(bytes.constData(), bytes.size())), text);
  EXPECT_TRUE(cp932::isAscii("GET /index.htm"));
  EXPECT_EQ(cp932::decode("GET /index.htm"), "GET /index.htm");
  // A broken byte sequence decodes to a replacement character, not to nothing.
  EXPECT_EQ(cp932::decode("a\x81"), QStringLiteral("a\uFFFD"));
}

TEST(Cp932, CutBytesNeverSplitsACharacterAndDropsTrailingBlanks) {
  struct Case {
    QString text;
    int bytes;
    QString cut;
  };
  // Each case is text, byte budget and expected cut. With "ab漢字" a budget of 5 stops after 漢 at
  // byte 4, because 字 would end at byte 6. With "abc  d" the five bytes "abc  " lose their
  // trailing blanks.
  const Case cases[] = {
      {QString(300, u'a'), 255, QString(255, u'a')},
      {QStringLiteral("ab漢字"), 4, QStringLiteral("ab漢")},
      {QStringLiteral("ab漢字"), 5, QStringLiteral("ab漢")},
      {QStringLiteral("abc  d"), 5, QStringLiteral("abc")},
      {QStringLiteral("ｱｲｳ"), 2, QStringLiteral("ｱｲ")},
      {QStringLiteral(""), 10, QStringLiteral("")},
  };
  for (const Case& c : cases) EXPECT_EQ(cp932::cutBytes(c.text, c.bytes), c.cut) << c.text.toStdString();
  QString full;
  for (int i = 0; i < 200; ++i) full += QStringLiteral("漢");
  // Two hundred kanji are 400 bytes; 127 of them fill 254 bytes and a 128th would need 256, so the
  // cut stops one byte short of the limit.
  EXPECT_EQ(cp932::byteLength(cp932::cutBytes(full, 255)), 254);
}
