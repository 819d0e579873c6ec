#pragma once
// Texts of the main window's caption and status bar before data is loaded.

#include <QString>

// Caption of the main window; with data loaded it gets a ":" after the product word.
QString MainCaption(bool withData);
// Panel 1 as designed.
QString DesignedStatusText();
// Panel 2 while nothing is loaded.
QString NoSaveFileText();
