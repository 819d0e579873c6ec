#pragma once
// What every window program of the project sets up before its first window: Qt's own
// texts in Japanese (file dialogs, standard buttons, context menus), one Japanese UI
// font, so that half-width katakana, kanji and Latin letters in a line match, and an icon
// theme on a desktop that names none.

class QApplication;
class QString;

namespace ui {

// Loads Qt's Japanese translations, sets the application font and the fallback icon
// theme (chooseFallbackIconTheme). Call once, right
// after the QApplication is made. Returns false when the translations were not found
// (the program then runs with Qt's English texts).
bool applyJapaneseLook(QApplication& app);

// The installed IPA gothic family to draw the interface with, or an empty string.
QString japaneseUiFamily();

}  // namespace ui
