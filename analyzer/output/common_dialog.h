#pragma once
// The program's file and printer dialogs by kind name, through the prompt seam, with
// the presets a caller leaves for them and the path the user chose.

#include <QString>

class QPrinter;

// Presets of the open and save dialogs; after a completed dialog, `fileName` holds the
// chosen path.
struct DialogDefaults {
  QString title;
  QString fileName;  // preset name (or folder + pattern); empty: none
  QString filter;    // "description|pattern|..."; empty: none
  int filterIndex = 0;  // 1-based; 0: none
  QPrinter* printer = nullptr;  // what "PRINTER" sets up
};

// Kinds, compared upper-cased: "OPEN", "SAVE" (asks "ﾌｧｲﾙ確認" before replacing a
// file; No shows the dialog again) and "PRINTER". Returns 1 when the dialog was
// completed, 0 when it was cancelled or could not be shown (with "<kind>ｴﾗｰ").
int ShowCommonDialog(const QString& kind, DialogDefaults& dialog);
