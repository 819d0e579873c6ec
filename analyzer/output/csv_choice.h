#pragma once
// The rules of the output choice window: the CSV file name, its history and the
// questions asked before a file is chosen. The window only forwards to these.

#include "common/history_list.h"

#include <QString>
#include <QStringList>

// What the choice window decided.
enum OutputChoiceKind { OutputNothing = 0, OutputHardCopy = 1, OutputCsv = 2 };

struct OutputChoiceResult {
  int choice = OutputNothing;  // OutputChoice
  bool heading = true;         // CsvHeader
  QString target;              // CsvTarget: full path of the file to write
};

constexpr int kCsvHistorySize = 10;

// A name is taken for a CSV name unless its fourth character from the end is ".":
// "report" → "report.csv", "data.txt" stays, "a.b" → "a.b.csv". "" stays "".
QString CompleteCsvName(const QString& name);

// The file a name stands for: the name itself when it holds a folder, else `csvDir`
// (ending in "/") + name.
QString CsvTargetPath(const QString& name, const QString& csvDir);

// The names chosen before: newest first, at most ten, no two equal ignoring case, kept as
// List0..List9 of "CSVList".
HistoryList CsvHistory();

struct CsvConfirm {
  bool accepted = false;
  bool focusName = false;  // put the focus back in the file name
  QString target;
};

// "OK" with the CSV choice: refuses an empty name ("実行不可"), records the name in
// `history`, then asks "確認" for the target and, for a file that is there, whether to
// replace it. Not accepted: the window stays open.
CsvConfirm ConfirmCsvTarget(QStringList& history, const QString& name, const QString& csvDir);

// The "参照" save dialog's filter list.
QString CsvDialogFilter();
