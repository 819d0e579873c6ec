#pragma once
// The program's common dialogs by kind name, through the prompt seam, with the presets a
// caller leaves for them and what the user chose.

#include "common/user_guide.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPrinter;

// Presets of the dialogs; after a completed dialog, the member of its kind holds what the
// user chose.
struct DialogDefaults {
  QString title;
  QString fileName;  // preset name (or folder + pattern); empty: none
  QString filter;    // "description|pattern|..."; empty: none
  int filterIndex = 0;  // 1-based; 0: none
  QPrinter* printer = nullptr;  // what "PRINTER" sets up
  QColor color = Qt::black;     // "COLOR"
  QFont font;                   // "FONT"; the program's own font until set
  QString appDir;               // "HELP": where the guide lies (ends in "/"); empty: the program's folder
  UrlOpener openUrl;            // "HELP": how the guide is shown; empty: the desktop's program for it
};

// Kinds, compared upper-cased: "OPEN", "SAVE" (asks "ﾌｧｲﾙ確認" before replacing a
// file; No shows the dialog again), "COLOR", "FONT", "PRINTER" and "HELP" (the user's
// guide; a missing one is explained and gives 0). Returns 1 when the dialog was
// completed, 0 when it was cancelled or could not be shown (with "<kind>ｴﾗｰ").
int ShowCommonDialog(const QString& kind, DialogDefaults& dialog);
