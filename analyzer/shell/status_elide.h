#pragma once
// Cutting a status text to the room a panel has.

#include <QString>
#include <functional>

// `text` as it fits in `width` (measured by `widthOf`): whole, or cut at the end of a
// whole part and ended with "…". Parts are tried from the coarsest (the "【…】" period,
// "／" and "（…）" sections) to single characters, and a number such as "1,234" or
// "2016.12.01" is never cut. Nothing fitting at all gives "…".
QString ElideStatusText(const QString& text, int width, const std::function<int(const QString&)>& widthOf);
