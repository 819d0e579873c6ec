#pragma once
// Pictures from the desktop's icon theme, by their freedesktop names, with pictures of our
// own where the theme has none.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace ui {

// The theme's icon `name` (document-open, document-save, ...), else the picture at
// `fallbackPath` (one of ours, in the resources).
QIcon themedIcon(const QString& name, const QString& fallbackPath);

// On a desktop that names no icon theme of its own (a bare window manager), the first of
// `candidates` installed under the icon folders is taken as the fallback theme, so the
// tool bars look as on a full desktop. Returns the theme taken, or "" for none.
QString chooseFallbackIconTheme(const QStringList& candidates = {QStringLiteral("breeze"),
                                                                  QStringLiteral("Adwaita")});

}  // namespace ui
