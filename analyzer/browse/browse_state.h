#pragma once
// Process-wide values of log browsing. The main window owns one BrowseState for the life
// of the process; the view commands, the period window, the list windows and the tally
// windows read and change it.

#include "analyzer/store/log_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

// The five views, numbered as the view query table.
enum ViewKind { ViewNone = 0, ViewAll = 1, ViewPrivate = 2, ViewGlobal = 3, ViewSpecified = 4,
                ViewErrors = 5 };

// The query a view was opened with; re-searches change only the row count.
struct ViewQueryEntry {
  QString selectList;  // "*"
  QString source;      // "WWW"
  QString condition;   // already joined with the period condition
  QString order;       // "接続日時 DESC;"
  std::int32_t rowCount = 0;
};

// Set when the all-address view opens; the tally windows show it.
struct ViewSpanInfo {
  QDateTime oldest, newest;
  int calendarDays = 0;  // whole days from the oldest to the newest date + 1
  int daysWithData = 0;  // distinct dates among the view's rows
};

struct PeriodSelectionInfo {
  QDate start, end;
  int startPos = -1;  // list positions; -1 is the whole period
  int endPos = -1;
  std::array<int, 8> weekdays{};  // 0 "全曜日", 1..7 Sunday..Saturday; 1 ticked
  bool applied = false;           // a run button closed the period window
};

// Target URL choices, in the order of the list window's selector.
enum TargetUrlChoice { TargetDefaultDocs = 0, TargetHomePages = 1, TargetData = 2, TargetAll = 3,
                       TargetSpecified = 4 };

// What a tally button of a list window asks the tally window to do.
struct TallyRequestInfo {
  int button = -1;  // 0 URL tally, 1 URL by date, 2 weekday and hour, 3 address by URL; 4 output
  int viewKind = 0;
  int targetChoice = TargetAll;
  QString specifiedUrl;  // untrimmed; "" unless targetChoice is TargetSpecified
};

constexpr int kLogColumnCount = store::ColumnCount;

struct BrowseState {
  std::array<ViewQueryEntry, 6> viewQuery;  // indexed by ViewKind 1..5; [0] unused
  ViewSpanInfo viewSpan;
  QString periodCondition;  // "" for the whole period
  PeriodSelectionInfo periodSelection;
  int curViewKind = ViewNone;
  TallyRequestInfo tallyRequest;
  bool stopRequest = false;                        // ESC in a grid window
  std::array<int, kLogColumnCount> fieldFlags{};   // shown by "選択情報のみ"
};
