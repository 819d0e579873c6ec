#pragma once
// Opening a document or web address with the program the desktop associates with it.

#include <QDesktopServices>
#include <QUrl>

namespace ui {

// False when the desktop has nothing that opens it.
inline bool OpenWithDesktop(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace ui
