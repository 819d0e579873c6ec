#include "analyzer/store/row_binding.h"

#include "analyzer/store/log_store.h"
#include "common/cp932.h"

#include <cstring>

namespace store {

namespace {

// A value as quoted in a reason: decoded, and cut where it would swamp the message.
QString shortValue(std::string_view bytes) {
  QString v = cp932::decode(bytes);
  if (v.size() > 80) v = v.left(80) + QStringLiteral("…");
  return v;
}

}  // namespace

std::optional<QString> bindRow(db::RowAppender& app, const LogItem& item, bool ascii, bool utf8, char (&when)[19],
                               qint64* cut) {
  // max < 0: the whole value. The column sizes are the table's declared ones; the engine
  // itself holds texts of any length.
  const auto text = [&](int col, std::string_view field, int max) {
    if (utf8 && !cp932::isAscii(field)) {
      QString value = QString::fromUtf8(field.data(), qsizetype(field.size()));
      if (max >= 0) {
        if (cut && cp932::byteLength(value) > max) ++*cut;
        value = cp932::cutBytes(value, max);
      }
      app.bindText(col, value);
      return;
    }
    std::string_view kept = field;
    if (max >= 0) {
      if (cut && field.size() > std::size_t(max)) ++*cut;
      kept = cutBytes(field, max);
    }
    if (ascii || cp932::isAscii(kept))
      app.bindText(col, kept.data(), int(kept.size()));
    else
      app.bindText(col, cp932::decode(kept));
  };
  if (!convertDateTime(item.field[2], item.field[3], when))
    return QStringLiteral("日付・時刻を変換できません（") + shortValue(item.field[2]) + QStringLiteral(" ") +
           shortValue(item.field[3]) + QStringLiteral("）");
  std::int64_t numbers[3];
  static const char* const numberNames[3] = {"作業時間(ﾐﾘ秒)", "受信ﾊﾞｲﾄ", "送信ﾊﾞｲﾄ"};
  for (int k = 0; k < 3; ++k)
    if (!convertNumber(item.field[7 + k], numbers[k]))
      return QString::fromUtf8(numberNames[k]) + QStringLiteral("を数値に変換できません（") +
             shortValue(item.field[7 + k]) + QStringLiteral("）");

  text(ColClient, item.field[0], 255);
  text(ColUser, item.field[1], 255);
  app.bindText(ColTime, when, 19);
  text(ColService, item.field[4], 255);
  text(ColServerName, item.field[5], 255);
  text(ColServerIp, item.field[6], 50);
  app.bindInt64(ColTimeTaken, numbers[0]);
  app.bindInt64(ColBytesIn, numbers[1]);
  app.bindInt64(ColBytesOut, numbers[2]);
  if (const char* label = statusLabel(item.field[10]))
    app.bindText(ColStatus, label, int(std::strlen(label)));
  else
    text(ColStatus, item.field[10], 128);
  text(ColWinStatus, item.field[11], 50);
  text(ColOperation, item.field[12], 255);
  // Requests carry long query strings: the target and its parameters are kept whole.
  text(ColUrl, item.field[13], -1);
  text(ColParams, item.field[14], -1);
  return std::nullopt;
}

}  // namespace store
