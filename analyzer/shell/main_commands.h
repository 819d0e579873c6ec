#pragma once
// The main window's commands that start other programs or documents, and the
// arrangement of its child windows.

#include <QList>
#include <QRect>
#include <QString>

// The converter program beside the analyzer.
QString ConverterPath(const QString& appDir);
bool ConverterPresent(const QString& appDir);
// Starts the converter without waiting and without arguments. False when it could not
// be started.
bool StartConverter(const QString& appDir);

// Child window rectangles inside `area`: one above the other (sideBySide false) or side
// by side, sharing the room evenly, the last taking what rounding leaves.
QList<QRect> TileRects(int count, const QRect& area, bool sideBySide);
// Cascaded child window rectangles inside `area`, each `step` pixels right of and below
// the one before, so that every title bar shows. They share one size, the area less the
// room the steps take but at least half of it; when the steps run out of room, they start
// again at the top.
QList<QRect> CascadeRects(int count, const QRect& area, int step);
// Places for minimized windows along the bottom of `area`, left to right, wrapping
// upwards when a row is full.
QList<QRect> IconRects(int count, const QRect& area, const QSize& iconSize);
