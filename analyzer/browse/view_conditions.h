#pragma once
// Query texts of the log views: the condition of each view kind, the period condition,
// the target URL condition, the texts of the list windows and the sort clauses.
// Everything here is pure text work except GetRealDayCnt and AskViewCondition.

#include "analyzer/browse/browse_state.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

struct Preferences;
class SettingsStore;

// A text literal for a query: the text between single quotes, quotes doubled, so that a
// typed pattern can never end the literal early.
QString SqlText(const QString& text);

// --- view conditions ------------------------------------------------------------------
QString OkOnlyCondition();  // "ｼｽﾃﾑ状態 = '0'"
QString AllAddressCondition(bool okOnly);
// nullopt when no private pattern is set.
std::optional<QString> PrivateAddressCondition(const std::array<QString, 7>& patterns, bool okOnly);
QString GlobalAddressCondition(const std::array<QString, 7>& patterns, bool okOnly);
// `answer` is the typed text, already trimmed and not empty; a "NOT" anywhere negates.
QString SpecifiedAddressCondition(const QString& answer, bool okOnly);
QString AccessErrorCondition();
QString JoinPeriod(const QString& condition, const QString& periodCondition);
// "SELECT * FROM WWW [WHERE cond] ORDER BY 接続日時 DESC;"
QString ViewQueryText(const QString& condition);
ViewQueryEntry MakeViewQuery(const QString& condition);

QString SpecifiedAddressPrompt();
// The condition of view `kind`, asking through the prompt seam where the view needs it:
// the "確認" box when no private pattern is set, the address input box for kind 4 (whose
// answer becomes prefs.specifiedAddress). nullopt: nothing is to open.
std::optional<QString> AskViewCondition(int kind, Preferences& prefs, bool okOnly);

// Days with data of the all-address view: distinct dates of its rows (0 for none).
int GetRealDayCnt(const QString& dbPath, const QString& allViewCondition);

// --- list window texts ----------------------------------------------------------------
QString ViewName(int kind);     // "全ｱﾄﾞﾚｽ" ...
QString ViewCaption(int kind, bool okOnly);  // "全ｱﾄﾞﾚｽ表示" [+ "(正常ｱｸｾｽ分)"]
QString FrameCaption(int kind);  // "表示内容：全ｱﾄﾞﾚｽ"
// The kind of list window a caption belongs to (0: none; the main window's never counts).
int ListWindowKind(const QString& caption);
// Kind named by a caption, and the status bar's view label for it.
struct QdatResult {
  int kind = 0;
  QString label;  // empty for kind 0
};
QdatResult GetQdat(const QString& caption, bool okOnly);
// The caption with one "：抽出件数 N件" at its end.
QString CaptionWithCount(const QString& caption, qint64 rowCount);
QString ListStatusText(const QString& periodLabel, qint64 recordCount, qint64 rowCount,
                       const QString& viewLabel);

// --- target URL -----------------------------------------------------------------------
QStringList TargetUrlChoices();
QString TargetUrlTip();
struct TargetUrlCondition {
  QString condition;
  std::optional<QString> historyEntry;  // the trimmed specified URL to record
};
TargetUrlCondition BuildTargetUrlCondition(int choice, const QString& specifiedText,
                                           const std::array<QString, 2>& defaultDocs,
                                           const QString& homePageExts);
// The query of a re-search: the view's condition and the target condition together.
QString ResearchQueryText(const ViewQueryEntry& view, const QString& targetCondition);

// The specified-URL history: newest first, at most ten, no two equal ignoring case.
constexpr int kUrlHistorySize = 10;
bool CmbChk(QStringList& history, const QString& entry);  // true when it changed
QStringList ReadUrlHistory(const SettingsStore& store, const QString& section);
void WriteUrlHistory(SettingsStore& store, const QString& section, const QStringList& history);

// --- sorting and keys -----------------------------------------------------------------
// The clause of a header click on `column`; flips that column's direction. The list
// window sorts ascending on the first click, the tally windows descending.
QString SortClause(std::vector<int>& directions, int column, const QString& fieldName,
                   bool listWindow);
// The query with its order clause replaced by "ORDER BY " + clause.
QString ReplaceOrderBy(const QString& query, const QString& clause);
// Rows to scroll for a navigation key (Page Up/Down, Up, Down; 0 for Left/Right);
// nullopt for any other key, which the grid handles itself.
std::optional<int> GridKeyScroll(int key, int rowsInView);

// --- columns --------------------------------------------------------------------------
const QStringList& LogColumnNames();
constexpr int kServiceStatusColumn = 9;  // "ｻｰﾋﾞｽ状態"
std::array<int, kLogColumnCount> BuildFieldFlags(const QString& fieldItemList);
bool ColumnShown(bool selectedOnly, const std::array<int, kLogColumnCount>& flags, int kind,
                 int column);

// --- period ---------------------------------------------------------------------------
QString DayEntryText(const QDate& day);  // "2003/01/05(日)"
QString WeekdayName(int weekday);        // 1 Sunday "日" .. 7 Saturday "土"
QString PeriodConditionText(const QDate& start, const QDate& end,
                            const std::array<int, 8>& weekdayFlags);
// "Tavrin:" for the whole period, else "Tavrin[...]:" with the days and weekdays.
QString PeriodCaption(const PeriodSelectionInfo& sel, const QDate& dataFirst, const QDate& dataLast);

enum class PeriodOutcome { Applied, StartAfterEnd, NoWeekday };
// "実行（指定期間）": positions in the day lists that start at `dataFirst`; `days` are the
// seven boxes Sunday..Saturday. Sets the selection and the period condition when applied.
PeriodOutcome ApplySpecifiedPeriod(BrowseState& state, const QDate& dataFirst, int startPos,
                                   int endPos, bool allWeekdays, const std::array<bool, 7>& days);
void ApplyWholePeriod(BrowseState& state);
