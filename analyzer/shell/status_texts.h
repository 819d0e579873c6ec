#pragma once
// Texts of the main window's status bar and caption.

#include <QString>

// Caption of the main window; with data loaded it gets a ":" after the product word.
QString MainCaption(bool withData);

// Panel 1 as designed, before anything was loaded.
QString DesignedStatusText();

// A database size as shown after its name: whole kilobytes + "K" below 1 MiB, else
// megabytes rounded to one decimal + "M" (1,572,864 bytes: "1.5M"; 1,048,575: "1023K").
QString SizeText(qint64 bytes);

// Panel 2: "保存ﾌｧｲﾙ名：" + name + "（" + size + "ﾊﾞｲﾄ）", or the designed "*****" text
// when nothing is loaded.
QString SaveFileText(const QString& fileName, qint64 bytes);
QString NoSaveFileText();
