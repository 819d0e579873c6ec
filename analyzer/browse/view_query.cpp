#include "analyzer/browse/view_query.h"

#include "analyzer/store/log_store.h"
#include "analyzer/store/session.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/db/dialect.h"
#include "platform/ui/prompter.h"

namespace {

const QString& addressColumn() { return store::wwwFields()[store::ColClient].name; }
const QString& urlColumn() { return store::wwwFields()[store::ColUrl].name; }
const QString kCrLf = QStringLiteral("\r\n");

}  // namespace

QString SqlText(const QString& text) {
  QString t = text;
  t.replace(u'\'', QStringLiteral("''"));
  return t;
}

QString OkOnlyCondition() { return QStringLiteral("ｼｽﾃﾑ状態 = '0'"); }

QString AllAddressCondition(bool okOnly) { return okOnly ? OkOnlyCondition() : QString(); }

std::optional<QString> PrivateAddressCondition(const std::array<QString, 7>& patterns, bool okOnly) {
  QStringList parts;
  for (const QString& p : patterns)
    if (!p.isEmpty()) parts << addressColumn() + QStringLiteral(" Like '") + SqlText(p) + u'\'';
  if (parts.isEmpty()) return std::nullopt;
  QString c = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
  if (okOnly) c += QStringLiteral(" and ") + OkOnlyCondition();
  return c;
}

QString GlobalAddressCondition(const std::array<QString, 7>& patterns, bool okOnly) {
  QStringList parts;
  for (const QString& p : patterns)
    if (!p.isEmpty()) parts << addressColumn() + QStringLiteral(" Not Like '") + SqlText(p) + u'\'';
  QString g = parts.join(QStringLiteral(" AND "));
  if (!okOnly) return g;
  return g.isEmpty() ? OkOnlyCondition() : g + QStringLiteral(" and ") + OkOnlyCondition();
}

QString SpecifiedAddressCondition(const QString& answer, bool okOnly) {
  const QString upper = answer.toUpper();
  QString c;
  if (upper.contains(QStringLiteral("NOT"))) {
    const QString pattern = ReplaceAll(upper, QStringLiteral("NOT"), QString()).trimmed();
    c = addressColumn() + QStringLiteral(" Not Like '") + SqlText(pattern) + u'\'';
  } else {
    c = addressColumn() + QStringLiteral(" Like '") + SqlText(answer) + u'\'';
  }
  if (okOnly) c += QStringLiteral(" and ") + OkOnlyCondition();
  return c;
}

QString AccessErrorCondition() { return QStringLiteral("ｼｽﾃﾑ状態 <> '0'"); }

QString JoinPeriod(const QString& condition, const QString& periodCondition) {
  if (periodCondition.isEmpty()) return condition;
  if (condition.isEmpty()) return periodCondition;
  return condition + QStringLiteral(" and ") + periodCondition;
}

QString ViewQueryText(const QString& condition) {
  if (condition.isEmpty()) return QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC;");
  return QStringLiteral("SELECT * FROM WWW WHERE ") + condition +
         QStringLiteral(" ORDER BY 接続日時 DESC;");
}

ViewQueryEntry MakeViewQuery(const QString& condition) {
  ViewQueryEntry e;
  e.selectList = QStringLiteral("*");
  e.source = QStringLiteral("WWW");
  e.condition = condition;
  e.order = QStringLiteral("接続日時 DESC;");
  return e;
}

QString SpecifiedAddressPrompt() {
  return QStringList{
      QStringLiteral("検索するｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽを指定してください。空白はｷｬﾝｾﾙとなります。"),
      QStringLiteral("'?' や '*' のﾜｲﾙﾄﾞｶｰﾄﾞが使用できます。"),
      QStringLiteral("　　(例) 192.168.* や 202.1?0.*"),
      QStringLiteral("先頭に 'NOT' を付けると「それを除く」検索が可能です。"),
      QStringLiteral("　　(例) NOT 192.168.* や NOT 202.1?0.*")}
      .join(kCrLf);
}

std::optional<QString> AskViewCondition(int kind, Preferences& prefs, bool okOnly) {
  switch (kind) {
    case ViewAll:
      return AllAddressCondition(okOnly);
    case ViewPrivate: {
      auto c = PrivateAddressCondition(prefs.privatePatterns, okOnly);
      if (!c)
        ShowMsg(QStringLiteral("確認"),
                QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽが未指定です。") + kCrLf +
                    QStringLiteral("設定ﾒﾆｭｰの表示ｵﾌﾟｼｮﾝで設定して下さい。"),
                ui::MsgStopOk);
      return c;
    }
    case ViewGlobal:
      return GlobalAddressCondition(prefs.privatePatterns, okOnly);
    case ViewSpecified: {
      const auto answer = ui::prompter().input(QStringLiteral("IPｱﾄﾞﾚｽ指定"),
                                               SpecifiedAddressPrompt(), prefs.specifiedAddress);
      const QString t = answer ? answer->trimmed() : QString();
      if (t.isEmpty()) return std::nullopt;
      prefs.specifiedAddress = t;
      return SpecifiedAddressCondition(t, okOnly);
    }
    case ViewErrors:
      return AccessErrorCondition();
  }
  return std::nullopt;
}

TargetUrlCondition BuildTargetUrlCondition(int choice, const QString& specifiedText,
                                           const std::array<QString, 2>& defaultDocs,
                                           const QString& homePageExts) {
  TargetUrlCondition r;
  const auto like = [](const QString& pattern) {
    return urlColumn() + QStringLiteral(" Like '") + SqlText(pattern) + u'\'';
  };
  switch (choice) {
    case TargetDefaultDocs: {
      const QString& d0 = defaultDocs[0];
      const QString& d1 = defaultDocs[1];
      if (!d0.isEmpty() && !d1.isEmpty())
        r.condition = u'(' + like(u'*' + d0) + QStringLiteral(" OR ") + like(u'*' + d1) + u')';
      else if (!d0.isEmpty())
        r.condition = like(u'*' + d0);
      else if (!d1.isEmpty())
        r.condition = like(u'*' + d1);
      break;
    }
    case TargetHomePages:
    case TargetData: {
      const QStringList exts = GetCmdL(homePageExts, 44);
      if (exts.isEmpty()) break;
      QStringList parts;
      for (const QString& e : exts) parts << like(QStringLiteral("*.") + e);
      const QString list = parts.join(QStringLiteral(" OR "));
      r.condition = choice == TargetHomePages ? u'(' + list + u')'
                                              : QStringLiteral("Not (") + list + u')';
      break;
    }
    case TargetSpecified: {
      QString t = specifiedText.trimmed();
      r.historyEntry = t;
      if (t.left(4).toUpper() == QStringLiteral("NOT ")) {
        t = t.mid(4).trimmed();
        r.condition = urlColumn() + QStringLiteral(" Not Like '") + SqlText(t) + u'\'';
      } else {
        r.condition = like(t);
      }
      break;
    }
    default:
      break;
  }
  return r;
}

QString ResearchQueryText(const ViewQueryEntry& view, const QString& targetCondition) {
  const QString& w = view.condition;
  const QString& c = targetCondition;
  QString where;
  if (!w.isEmpty() && !c.isEmpty())
    where = QStringLiteral("WHERE ") + w + QStringLiteral(" AND ") + c;
  else if (!w.isEmpty())
    where = QStringLiteral("WHERE ") + w;
  else if (!c.isEmpty())
    where = QStringLiteral("WHERE ") + c;
  return QStringLiteral("SELECT ") + view.selectList + QStringLiteral(" FROM ") + view.source +
         u' ' + where + QStringLiteral(" ORDER BY ") + view.order;
}

QString SortClause(std::vector<int>& directions, int column, const QString& fieldName,
                   bool listWindow) {
  if (column < 0) return QString();
  if (static_cast<size_t>(column) >= directions.size()) directions.resize(column + 1, 0);
  int& flag = directions[column];
  const QString asc = db::dialect::bracketName(fieldName);
  const QString desc = asc + QStringLiteral(" desc");
  QString clause;
  if (listWindow) {
    clause = flag == 1 ? desc : asc;
    flag = flag == 1 ? 0 : 1;
  } else {
    clause = flag == 0 ? desc : asc;
    flag = flag == 0 ? 1 : 0;
  }
  return clause;
}
