/*
 * Builds the query texts of the log views as plain strings, with quoted patterns passed through
 * SqlText and parts joined by "and", "OR" or "AND". View kinds 1..5 index the kKinds table, which
 * supplies the names, captions, caption keys and labels. The period condition uses #date# literals
 * and weekday(). The period selection is kept in BrowseState, and the URL history in a
 * SettingsStore section. AskViewCondition is the only function here that talks to the user,
 * through ShowMsg and the prompter.
 */
#include "analyzer/browse/view_conditions.h"

#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "common/show_msg.h"
#include "common/text_utils.h"
#include "platform/ui/prompter.h"

#include <QRegularExpression>

namespace {

// This column name begins every address condition.
const QString kAddr = QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ");
const QString kUrl = QStringLiteral("対象URL");
// This text marks the main window's caption: ListWindowKind() rejects captions that contain it,
// and PeriodCaption() starts with it.
const QString kProduct = QStringLiteral("Tavrin");
const QString kCrLf = QStringLiteral("\r\n");

struct KindTexts {
  const char* name;     // frame caption after "表示内容："
  const char* caption;  // list window caption
  const char* key;      // what GetQdat looks for in a caption
  const char* label;    // status bar view label
};
// Row 0 is empty so that a view kind indexes the table directly; validKind() guards every lookup
// by kind.
const KindTexts kKinds[6] = {
    {"", "", "", ""},
    {"全ｱﾄﾞﾚｽ", "全ｱﾄﾞﾚｽ表示", "全ｱﾄﾞﾚｽ", "全ｱﾄﾞﾚｽ対象"},
    {"ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ", "ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ表示", "ﾌﾟﾗｲﾍﾞｰﾄ", "ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽ対象"},
    {"ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ", "ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ表示", "ｸﾞﾛｰﾊﾞﾙ", "ｸﾞﾛｰﾊﾞﾙｱﾄﾞﾚｽ対象"},
    {"指定ｱﾄﾞﾚｽ", "指定ｱﾄﾞﾚｽ表示", "指定ｱﾄﾞﾚｽ", "指定ｱﾄﾞﾚｽ対象"},
    {"ｱｸｾｽｴﾗｰ", "ｱｸｾｽｴﾗｰ表示", "ｱｸｾｽｴﾗｰ", "ｱｸｾｽｴﾗｰ対象"},
};

bool validKind(int kind) { return kind >= 1 && kind <= 5; }

}  // namespace

QString SqlText(const QString& text) {
  QString t = text;
  // An input of O'Neil becomes O''Neil.
  t.replace(u'\'', QStringLiteral("''"));
  return t;
}

QString OkOnlyCondition() { return QStringLiteral("ｼｽﾃﾑ状態 = '0'"); }

QString AllAddressCondition(bool okOnly) { return okOnly ? OkOnlyCondition() : QString(); }

std::optional<QString> PrivateAddressCondition(const std::array<QString, 7>& patterns, bool okOnly) {
  QStringList parts;
  // Blank patterns are skipped. The rest are joined with OR inside parentheses, so an appended
  // "and" applies to the whole group.
  for (const QString& p : patterns)
    if (!p.isEmpty()) parts << kAddr + QStringLiteral(" Like '") + SqlText(p) + u'\'';
  // nullopt, unlike an empty string, means the view has no condition to show at all.
  if (parts.isEmpty()) return std::nullopt;
  QString c = u'(' + parts.join(QStringLiteral(" OR ")) + u')';
  if (okOnly) c += QStringLiteral(" and ") + OkOnlyCondition();
  return c;
}

QString GlobalAddressCondition(const std::array<QString, 7>& patterns, bool okOnly) {
  QStringList parts;
  for (const QString& p : patterns)
    if (!p.isEmpty()) parts << kAddr + QStringLiteral(" Not Like '") + SqlText(p) + u'\'';
  QString g = parts.join(QStringLiteral(" AND "));
  if (!okOnly) return g;
  // With no patterns and okOnly false, the condition is empty and the global view shows every row.
  return g.isEmpty() ? OkOnlyCondition() : g + QStringLiteral(" and ") + OkOnlyCondition();
}

QString SpecifiedAddressCondition(const QString& answer, bool okOnly) {
  const QString upper = answer.toUpper();
  QString c;
  // NOT counts anywhere in the uppercased text, and every occurrence is removed. The negated
  // pattern stays uppercased, while the plain branch keeps the text as typed.
  if (upper.contains(QStringLiteral("NOT"))) {
    const QString pattern = ReplaceAll(upper, QStringLiteral("NOT"), QString()).trimmed();
    c = kAddr + QStringLiteral(" Not Like '") + SqlText(pattern) + u'\'';
  } else {
    c = kAddr + QStringLiteral(" Like '") + SqlText(answer) + u'\'';
  }
  if (okOnly) c += QStringLiteral(" and ") + OkOnlyCondition();
  return c;
}

QString AccessErrorCondition() { return QStringLiteral("ｼｽﾃﾑ状態 <> '0'"); }

QString JoinPeriod(const QString& condition, const QString& periodCondition) {
  // An empty side is dropped, so no dangling "and" appears.
  if (periodCondition.isEmpty()) return condition;
  if (condition.isEmpty()) return periodCondition;
  return condition + QStringLiteral(" and ") + periodCondition;
}

QString ViewQueryText(const QString& condition) {
  if (condition.isEmpty()) return QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC;");
  return QStringLiteral("SELECT * FROM WWW WHERE ") + condition +
         QStringLiteral(" ORDER BY 接続日時 DESC;");
}

// The pieces match ViewQueryText(). The order keeps its trailing ';' because ResearchQueryText()
// appends it last.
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
      // The notice is shown and nullopt is still returned, so no window opens.
      if (!c)
        ShowMsg(QStringLiteral("確認"),
                QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽが未指定です。") + kCrLf +
                    QStringLiteral("設定ﾒﾆｭｰの表示ｵﾌﾟｼｮﾝで設定して下さい。"),
                10);
      return c;
    }
    case ViewGlobal:
      return GlobalAddressCondition(prefs.privatePatterns, okOnly);
    case ViewSpecified: {
      const auto answer = ui::prompter().input(QStringLiteral("IPｱﾄﾞﾚｽ指定"),
                                               SpecifiedAddressPrompt(), prefs.specifiedAddress);
      // A cancelled prompt and a blank answer both give nullopt. prefs keeps the last non-empty
      // answer only.
      const QString t = answer ? answer->trimmed() : QString();
      if (t.isEmpty()) return std::nullopt;
      prefs.specifiedAddress = t;
      return SpecifiedAddressCondition(t, okOnly);
    }
    case ViewErrors:
      // okOnly does not apply here, since this condition already excludes normal accesses.
      return AccessErrorCondition();
  }
  // Any kind outside the cases above yields nullopt.
  return std::nullopt;
}

QString ViewName(int kind) { return validKind(kind) ? QString::fromUtf8(kKinds[kind].name) : QString(); }

QString ViewCaption(int kind, bool okOnly) {
  if (!validKind(kind)) return QString();
  QString c = QString::fromUtf8(kKinds[kind].caption);
  // For the same reason, the error view never gets the normal-access suffix.
  if (okOnly && kind != ViewErrors) c += QStringLiteral("(正常ｱｸｾｽ分)");
  return c;
}

QString FrameCaption(int kind) { return QStringLiteral("表示内容：") + ViewName(kind); }

int ListWindowKind(const QString& caption) {
  // The main window's caption is checked first, so it never counts as a list window.
  if (caption.contains(kProduct)) return 0;
  for (int k = 1; k <= 5; ++k)
    if (caption.contains(QString::fromUtf8(kKinds[k].caption))) return k;
  return 0;
}

QdatResult GetQdat(const QString& caption, bool okOnly) {
  QdatResult r;
  for (int k = 1; k <= 5; ++k) {
    // Only the short key has to appear in the caption, and the first kind in table order whose key
    // matches decides.
    if (caption.contains(QString::fromUtf8(kKinds[k].key))) {
      r.kind = k;
      r.label = QString::fromUtf8(kKinds[k].label);
      if (okOnly && k != ViewErrors) r.label += QStringLiteral("[正常ｱｸｾｽ分のみ]");
      break;
    }
  }
  return r;
}

QString CaptionWithCount(const QString& caption, qint64 rowCount) {
  const QString tail = QStringLiteral("：抽出件数 ") + FormatCount(rowCount) + QStringLiteral("件");
  // The text is cut at the first full-width colon, so calling this again replaces the old count
  // instead of adding a second one.
  const qsizetype at = caption.indexOf(u'：');
  return (at < 0 ? caption : caption.left(at)) + tail;
}

QString ListStatusText(const QString& periodLabel, qint64 recordCount, qint64 rowCount,
                       const QString& viewLabel) {
  return periodLabel + QStringLiteral("総ﾚｺｰﾄﾞ数 ") + FormatCount(recordCount) +
         QStringLiteral("件 ／ 抽出件数 ") + FormatCount(rowCount) + QStringLiteral("件（") +
         viewLabel + QStringLiteral("）");
}

QStringList TargetUrlChoices() {
  return {QStringLiteral("ﾃﾞﾌｫﾙﾄﾄﾞｷｭﾒﾝﾄ"), QStringLiteral("ﾎｰﾑﾍﾟｰｼﾞ"), QStringLiteral("ﾃﾞｰﾀ"),
          QStringLiteral("全URL"), QStringLiteral("指定URL")};
}

QString TargetUrlTip() {
  return QStringLiteral("'?' や '*' のﾜｲﾙﾄﾞｶｰﾄﾞが使用できます。") + kCrLf +
         QStringLiteral("先頭に 'NOT' を付けると「それを除く」検索が可能です。");
}

TargetUrlCondition BuildTargetUrlCondition(int choice, const QString& specifiedText,
                                           const std::array<QString, 2>& defaultDocs,
                                           const QString& homePageExts) {
  TargetUrlCondition r;
  const auto like = [](const QString& pattern) {
    return kUrl + QStringLiteral(" Like '") + SqlText(pattern) + u'\'';
  };
  switch (choice) {
    case TargetDefaultDocs: {
      const QString& d0 = defaultDocs[0];
      const QString& d1 = defaultDocs[1];
      // Both names give an OR of two suffix patterns, one name gives a single pattern, and none
      // leaves the condition empty.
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
      // With no extensions, the condition stays empty for both choices.
      if (exts.isEmpty()) break;
      QStringList parts;
      for (const QString& e : exts) parts << like(QStringLiteral("*.") + e);
      const QString list = parts.join(QStringLiteral(" OR "));
      // Home pages are URLs that end in any listed extension; data is everything else.
      r.condition = choice == TargetHomePages ? u'(' + list + u')'
                                              : QStringLiteral("Not (") + list + u')';
      break;
    }
    case TargetSpecified: {
      QString t = specifiedText.trimmed();
      // The history keeps the whole trimmed text, including any NOT.
      r.historyEntry = t;
      // Only a leading "NOT " with its space negates, in any case. This is stricter than the
      // address input, where NOT counts anywhere.
      if (t.left(4).toUpper() == QStringLiteral("NOT ")) {
        t = t.mid(4).trimmed();
        r.condition = kUrl + QStringLiteral(" Not Like '") + SqlText(t) + u'\'';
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
  // Only the non-empty parts go into WHERE; when both are empty, the query has no WHERE.
  if (!w.isEmpty() && !c.isEmpty())
    where = QStringLiteral("WHERE ") + w + QStringLiteral(" AND ") + c;
  else if (!w.isEmpty())
    where = QStringLiteral("WHERE ") + w;
  else if (!c.isEmpty())
    where = QStringLiteral("WHERE ") + c;
  return QStringLiteral("SELECT ") + view.selectList + QStringLiteral(" FROM ") + view.source +
         u' ' + where + QStringLiteral(" ORDER BY ") + view.order;
}

bool CmbChk(QStringList& history, const QString& entry) {
  // A duplicate, ignoring case, leaves the list untouched and is not moved to the front.
  for (const QString& h : history)
    if (h.compare(entry, Qt::CaseInsensitive) == 0) return false;
  while (history.size() >= kUrlHistorySize) history.removeLast();
  history.prepend(entry);
  return true;
}

QStringList ReadUrlHistory(const SettingsStore& store, const QString& section) {
  QStringList h;
  for (int i = 0; i < kUrlHistorySize; ++i) {
    const QString v = store.text(section, QStringLiteral("URL") + QString::number(i));
    // Blank keys are skipped, so gaps close up when the list is read back.
    if (!v.isEmpty()) h << v;
  }
  return h;
}

void WriteUrlHistory(SettingsStore& store, const QString& section, const QStringList& history) {
  // Keys past the list are cleared so an entry read back is never a stale one.
  for (int i = 0; i < kUrlHistorySize; ++i)
    store.write(section, QStringLiteral("URL") + QString::number(i),
                i < history.size() ? history[i] : QString());
}

QString SortClause(std::vector<int>& directions, int column, const QString& fieldName,
                   bool listWindow) {
  if (column < 0) return QString();
  // The list grows on demand, and a new column starts at direction 0.
  if (static_cast<size_t>(column) >= directions.size()) directions.resize(column + 1, 0);
  int& flag = directions[column];
  const QString asc = u'[' + fieldName + u']';
  const QString desc = asc + QStringLiteral(" desc");
  QString clause;
  // In a list window, flag 0 gives ascending and sets 1, and the next click gives descending and
  // sets 0. The tally windows start at descending.
  if (listWindow) {
    clause = flag == 1 ? desc : asc;
    flag = flag == 1 ? 0 : 1;
  } else {
    clause = flag == 0 ? desc : asc;
    flag = flag == 0 ? 1 : 0;
  }
  return clause;
}

QString ReplaceOrderBy(const QString& query, const QString& clause) {
  // Everything from the first ORDER BY, in any case, is replaced, including a trailing ';'. The
  // new clause carries no ';'.
  const qsizetype at = query.indexOf(QStringLiteral("ORDER BY"), 0, Qt::CaseInsensitive);
  if (at < 0) {
    QString q = query.trimmed();
    if (q.endsWith(u';')) q.chop(1);
    return q + QStringLiteral(" ORDER BY ") + clause;
  }
  return query.left(at) + QStringLiteral("ORDER BY ") + clause;
}

std::optional<int> GridKeyScroll(int key, int rowsInView) {
  switch (key) {
    // A page moves two rows less than the view shows: with 20 rows in view, it scrolls 18.
    case Qt::Key_PageUp: return -(rowsInView - 2);
    case Qt::Key_PageDown: return rowsInView - 2;
    case Qt::Key_Up: return -1;
    case Qt::Key_Down: return 1;
    case Qt::Key_Left:
    // Left and Right give 0, not nullopt, so the grid does not handle them itself.
    case Qt::Key_Right: return 0;
  }
  return std::nullopt;
}

const QStringList& LogColumnNames() {
  // The list order is the column index order; kServiceStatusColumn indexes into it.
  static const QStringList names{
      QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"), QStringLiteral("ﾕｰｻﾞ名"),       QStringLiteral("接続日時"),
      QStringLiteral("ｻｰﾋﾞｽﾀｲﾌﾟ"),     QStringLiteral("ｻｰﾊﾞｺﾝﾋﾟｭｰﾀ名"), QStringLiteral("ｻｰﾊﾞIPｱﾄﾞﾚｽ"),
      QStringLiteral("作業時間(ﾐﾘ秒)"), QStringLiteral("受信ﾊﾞｲﾄ"),     QStringLiteral("送信ﾊﾞｲﾄ"),
      QStringLiteral("ｻｰﾋﾞｽ状態"),     QStringLiteral("ｼｽﾃﾑ状態"),     QStringLiteral("操作内容"),
      QStringLiteral("対象URL"),       QStringLiteral("ﾊﾟﾗﾒｰﾀ")};
  return names;
}

std::array<int, kLogColumnCount> BuildFieldFlags(const QString& fieldItemList) {
  std::array<int, kLogColumnCount> flags{};
  const QStringList& names = LogColumnNames();
  for (int i = 0; i < kLogColumnCount; ++i)
    flags[i] = fieldItemList.contains(names[i], Qt::CaseInsensitive) ? 1 : 0;
  return flags;
}

bool ColumnShown(bool selectedOnly, const std::array<int, kLogColumnCount>& flags, int kind,
                 int column) {
  if (!selectedOnly) return true;
  if (column >= 0 && column < kLogColumnCount && flags[column]) return true;
  // The error view always shows the service status column, even when it is not selected.
  return kind == ViewErrors && column == kServiceStatusColumn;
}

QString WeekdayName(int weekday) {
  static const char* names[] = {"日", "月", "火", "水", "木", "金", "土"};
  // Any number outside 1..7 gives an empty name.
  return weekday >= 1 && weekday <= 7 ? QString::fromUtf8(names[weekday - 1]) : QString();
}

QString DayEntryText(const QDate& day) {
  // QDate counts Monday as 1 and Sunday as 7.
  return day.toString(QStringLiteral("yyyy/MM/dd")) + u'(' + WeekdayName(day.dayOfWeek() % 7 + 1) +
         u')';
}

QString PeriodConditionText(const QDate& start, const QDate& end,
                            const std::array<int, 8>& weekdayFlags) {
  // Both ends are whole days: from the start day's midnight to the last second of the end day.
  QString t = QStringLiteral("接続日時 between #") + start.toString(QStringLiteral("yyyy/MM/dd")) +
              QStringLiteral(" 00:00:00# and #") + end.toString(QStringLiteral("yyyy/MM/dd")) +
              QStringLiteral(" 23:59:59#");
  // Flag 0 set means every weekday. Otherwise flags 1..7 (Sunday..Saturday) are listed as numbers,
  // so Monday and Friday give "in (2,6)".
  if (weekdayFlags[0] == 1) return t;
  QStringList days;
  for (int d = 1; d <= 7; ++d)
    if (weekdayFlags[d] == 1) days << QString::number(d);
  return t + QStringLiteral(" and weekday(接続日時) in (") + days.join(u',') + u')';
}

QString PeriodCaption(const PeriodSelectionInfo& sel, const QDate& dataFirst, const QDate& dataLast) {
  // startPos −1 is what ApplyWholePeriod() leaves behind.
  if (sel.startPos == -1) return kProduct + u':';
  const auto dot = [](const QDate& d) { return d.toString(QStringLiteral("yyyy.MM.dd")); };
  QString d;
  // A single day shows one date, and the whole data range shows no date inside the brackets. Any
  // other span shows both dates.
  if (sel.startPos == sel.endPos)
    d = dot(sel.start);
  else if (sel.start == dataFirst && sel.end == dataLast)
    d = QString();
  else
    d = dot(sel.start) + QStringLiteral("～") + dot(sel.end);
  QString e;
  // Weekday names are added only when not every weekday is chosen.
  if (sel.weekdays[0] != 1) {
    QStringList names;
    for (int w = 1; w <= 7; ++w)
      if (sel.weekdays[w] == 1) names << WeekdayName(w);
    e = u'(' + names.join(u',') + u')';
  }
  return kProduct + u'[' + d + e + QStringLiteral("]:");
}

PeriodOutcome ApplySpecifiedPeriod(BrowseState& state, const QDate& dataFirst, int startPos,
                                   int endPos, bool allWeekdays, const std::array<bool, 7>& days) {
  // The positions are day offsets from the first day with data.
  const QDate d0 = dataFirst.addDays(startPos);
  const QDate d1 = dataFirst.addDays(endPos);
  // Both checks run before anything is written, so a rejected call leaves the state unchanged.
  if (d0 > d1) return PeriodOutcome::StartAfterEnd;
  if (!allWeekdays && std::none_of(days.begin(), days.end(), [](bool b) { return b; }))
    return PeriodOutcome::NoWeekday;
  PeriodSelectionInfo& sel = state.periodSelection;
  sel.startPos = startPos;
  sel.endPos = endPos;
  sel.start = d0;
  sel.end = d1;
  if (allWeekdays) {
    // fill(1) also sets flag 0, which makes PeriodConditionText() leave out the weekday clause.
    sel.weekdays.fill(1);
  } else {
    // With all seven boxes ticked, flag 0 stays clear and the clause lists 1..7.
    sel.weekdays[0] = 0;
    for (int i = 0; i < 7; ++i) sel.weekdays[i + 1] = days[i] ? 1 : 0;
  }
  state.periodCondition = PeriodConditionText(d0, d1, sel.weekdays);
  sel.applied = true;
  return PeriodOutcome::Applied;
}

void ApplyWholePeriod(BrowseState& state) {
  // −1 positions make PeriodCaption() show the whole period, and the empty condition makes
  // JoinPeriod() add nothing.
  state.periodSelection.startPos = -1;
  state.periodSelection.endPos = -1;
  state.periodCondition.clear();
  state.periodSelection.applied = true;
}
