#include "analyzer/browse/view_query.h"

#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace {

const QString kPeriod =
    QStringLiteral("接続日時 between #2003/01/01 00:00:00# and #2003/01/31 23:59:59#");

std::array<QString, 7> patterns(std::initializer_list<const char*> ps) {
  std::array<QString, 7> a;
  int i = 0;
  for (const char* p : ps) a[i++] = QString::fromUtf8(p);
  return a;
}

}  // namespace

TEST(ViewConditions, PrivateAndGlobalWithTwoPatternsSwitchAndPeriod) {
  // Empty rows between patterns are skipped, the period applies to both patterns.
  const auto p = patterns({"192.168.*", "", "10.*"});
  EXPECT_EQ(JoinPeriod(*PrivateAddressCondition(p, true), kPeriod),
            QStringLiteral("(ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '192.168.*' OR ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '10.*') and "
                           "ｼｽﾃﾑ状態 = '0' and ") + kPeriod);
  EXPECT_EQ(JoinPeriod(GlobalAddressCondition(p, true), kPeriod),
            QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '192.168.*' AND ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '10.*' and "
                           "ｼｽﾃﾑ状態 = '0' and ") + kPeriod);
  EXPECT_EQ(GlobalAddressCondition(p, false),
            QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '192.168.*' AND ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '10.*'"));
}

TEST(ViewConditions, NoPrivatePatterns) {
  const std::array<QString, 7> none;
  EXPECT_FALSE(PrivateAddressCondition(none, false).has_value());
  EXPECT_EQ(GlobalAddressCondition(none, false), QString());
  EXPECT_EQ(GlobalAddressCondition(none, true), QStringLiteral("ｼｽﾃﾑ状態 = '0'"));
  EXPECT_EQ(ViewQueryText(JoinPeriod(GlobalAddressCondition(none, false), QString())),
            QStringLiteral("SELECT * FROM WWW ORDER BY 接続日時 DESC;"));

  TestEnv env;
  Preferences prefs;
  env.prompter().expectMessage(QStringLiteral("確認"), 1, 10);
  EXPECT_FALSE(AskViewCondition(ViewPrivate, prefs, false).has_value());
  ASSERT_EQ(env.prompter().asked().size(), 1);
  EXPECT_EQ(env.prompter().asked()[0].text,
            QStringLiteral("ﾌﾟﾗｲﾍﾞｰﾄｱﾄﾞﾚｽが未指定です。\r\n設定ﾒﾆｭｰの表示ｵﾌﾟｼｮﾝで設定して下さい。"));
}

TEST(ViewConditions, AllErrorsAndJoin) {
  EXPECT_EQ(AllAddressCondition(false), QString());
  EXPECT_EQ(AllAddressCondition(true), QStringLiteral("ｼｽﾃﾑ状態 = '0'"));
  EXPECT_EQ(AccessErrorCondition(), QStringLiteral("ｼｽﾃﾑ状態 <> '0'"));
  EXPECT_EQ(JoinPeriod(QString(), kPeriod), kPeriod);
  EXPECT_EQ(JoinPeriod(QStringLiteral("a"), QString()), QStringLiteral("a"));
  EXPECT_EQ(ViewQueryText(QStringLiteral("ｼｽﾃﾑ状態 <> '0'")),
            QStringLiteral("SELECT * FROM WWW WHERE ｼｽﾃﾑ状態 <> '0' ORDER BY 接続日時 DESC;"));
}

TEST(ViewConditions, SpecifiedAddress) {
  struct Case {
    const char* answer;
    bool okOnly;
    const char* expected;
  } cases[] = {
      {"not 202.1?0.*", false, "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '202.1?0.*'"},
      {"NOT 192.168.*", true, "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '192.168.*' and ｼｽﾃﾑ状態 = '0'"},
      {"10.0.0.1", false, "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '10.0.0.1'"},
      // A quote typed into a pattern stays inside the literal.
      {"1' OR '1'='1", false, "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Like '1'' OR ''1''=''1'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpecifiedAddressCondition(QString::fromUtf8(c.answer), c.okOnly),
              QString::fromUtf8(c.expected))
        << c.answer;
}

TEST(ViewConditions, SpecifiedAddressInputBox) {
  TestEnv env;
  Preferences prefs;
  prefs.specifiedAddress = QStringLiteral("192.168.*");
  env.prompter().expectInput(QStringLiteral("IPｱﾄﾞﾚｽ指定"), QStringLiteral("  not 202.1?0.*  "));
  EXPECT_EQ(AskViewCondition(ViewSpecified, prefs, false),
            QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ Not Like '202.1?0.*'"));
  EXPECT_EQ(prefs.specifiedAddress, QStringLiteral("not 202.1?0.*"));
  ASSERT_EQ(env.prompter().asked().size(), 1);
  EXPECT_EQ(env.prompter().asked()[0].defaultText, QStringLiteral("192.168.*"));
  EXPECT_EQ(env.prompter().asked()[0].text.split(QStringLiteral("\r\n")).size(), 5);

  // Blank and cancelled answers open nothing and keep the last pattern.
  env.prompter().expectInput(QString(), QStringLiteral("   "));
  env.prompter().expectInput(QString(), std::nullopt);
  EXPECT_FALSE(AskViewCondition(ViewSpecified, prefs, false).has_value());
  EXPECT_FALSE(AskViewCondition(ViewSpecified, prefs, false).has_value());
  EXPECT_EQ(prefs.specifiedAddress, QStringLiteral("not 202.1?0.*"));
}

TEST(TargetUrl, Conditions) {
  const std::array<QString, 2> docs{QStringLiteral("Default.htm"), QStringLiteral("index.html")};
  const QString exts = QStringLiteral("htm,html,asp,pl,cgi");
  struct Case {
    int choice;
    const char* text;
    std::array<QString, 2> docs;
    const char* expected;
  } cases[] = {
      {TargetDefaultDocs, "", docs,
       "(対象URL Like '*Default.htm' OR 対象URL Like '*index.html')"},
      {TargetDefaultDocs, "", {QString(), QStringLiteral("index.html")}, "対象URL Like '*index.html'"},
      {TargetDefaultDocs, "", {}, ""},
      {TargetHomePages, "", docs,
       "(対象URL Like '*.htm' OR 対象URL Like '*.html' OR 対象URL Like '*.asp' OR "
       "対象URL Like '*.pl' OR 対象URL Like '*.cgi')"},
      {TargetData, "", docs,
       "Not (対象URL Like '*.htm' OR 対象URL Like '*.html' OR 対象URL Like '*.asp' OR "
       "対象URL Like '*.pl' OR 対象URL Like '*.cgi')"},
      {TargetAll, "x", docs, ""},
      {TargetSpecified, "  not /img/*  ", docs, "対象URL Not Like '/img/*'"},
      {TargetSpecified, "NOTE*", docs, "対象URL Like 'NOTE*'"},
      {TargetSpecified, "", docs, "対象URL Like ''"},
      {TargetSpecified, "/a'b", docs, "対象URL Like '/a''b'"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BuildTargetUrlCondition(c.choice, QString::fromUtf8(c.text), c.docs, exts).condition,
              QString::fromUtf8(c.expected))
        << c.choice << " " << c.text;
  EXPECT_EQ(BuildTargetUrlCondition(TargetHomePages, QString(), docs, QString()).condition, QString());
  EXPECT_EQ(BuildTargetUrlCondition(TargetSpecified, QStringLiteral(" not /img/* "), docs, exts)
                .historyEntry,
            QStringLiteral("not /img/*"));
  EXPECT_FALSE(BuildTargetUrlCondition(TargetAll, QString(), docs, exts).historyEntry.has_value());
}

TEST(TargetUrl, ResearchQuery) {
  ViewQueryEntry v = MakeViewQuery(QStringLiteral("ｼｽﾃﾑ状態 <> '0'"));
  EXPECT_EQ(ResearchQueryText(v, QStringLiteral("対象URL Like '/a*'")),
            QStringLiteral("SELECT * FROM WWW WHERE ｼｽﾃﾑ状態 <> '0' AND 対象URL Like '/a*' ORDER BY 接続日時 DESC;"));
  v.condition.clear();
  EXPECT_EQ(ResearchQueryText(v, QStringLiteral("c")),
            QStringLiteral("SELECT * FROM WWW WHERE c ORDER BY 接続日時 DESC;"));
  EXPECT_EQ(ResearchQueryText(v, QString()), QStringLiteral("SELECT * FROM WWW  ORDER BY 接続日時 DESC;"));
}

TEST(SortClauses, HeaderClickOrders) {
  std::vector<int> dirs;
  QStringList list, tally;
  for (int i = 0; i < 3; ++i) list << SortClause(dirs, 2, QStringLiteral("接続日時"), true);
  EXPECT_EQ(list, (QStringList{"[接続日時]", "[接続日時] desc", "[接続日時]"}));
  std::vector<int> tdirs(4, 0);
  for (int i = 0; i < 2; ++i) tally << SortClause(tdirs, 1, QStringLiteral("件数"), false);
  EXPECT_EQ(tally, (QStringList{"[件数] desc", "[件数]"}));
}
