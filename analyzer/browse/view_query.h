#pragma once
// The queries of the log views: the condition of each view kind, the target URL
// condition, a re-search's query and a header click's sort clause. Pure text work
// except AskViewCondition, which asks through the prompt seam.

#include "analyzer/browse/browse_state.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

struct Preferences;

// A text literal for a query: the text between single quotes, quotes doubled, so that a
// typed pattern can never end the literal early.
QString SqlText(const QString& text);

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

struct TargetUrlCondition {
  QString condition;
  std::optional<QString> historyEntry;  // the trimmed specified URL to record
};
TargetUrlCondition BuildTargetUrlCondition(int choice, const QString& specifiedText,
                                           const std::array<QString, 2>& defaultDocs,
                                           const QString& homePageExts);
// The query of a re-search: the view's condition and the target condition together.
QString ResearchQueryText(const ViewQueryEntry& view, const QString& targetCondition);

// The clause of a header click on `column`; flips that column's direction. The list
// window sorts ascending on the first click, the tally windows descending.
QString SortClause(std::vector<int>& directions, int column, const QString& fieldName,
                   bool listWindow);
