#pragma once
// The rules of the run-time box: W3C extended logs are converted from 9:00 on, and the
// box holds nothing but a time of day.

#include <QString>
#include <QTime>

namespace conv {

// The tip shown on the box while a W3C extended type is chosen.
QString w3cTimeTip();

struct RunTimeBox {
  QString text;
  QString tip;
};

// Corrects the box for the IIS4 list's selection (`iis4Type`, -1 none): W3C extended types
// (4 to 6) move a time before 9:00 to 9:30 and set the tip; the others move a time at or
// after 9:00 to 3:00 and clear it. A box that does not hold a time is judged by `convtime`.
RunTimeBox ChkW3CTime(const QString& boxText, int iis4Type, const QTime& convtime);

// Whether the box holds a time of day ("3:00", "9:30:00"; not "25:00" or "300").
bool isRunTimeText(const QString& text);
// Enter in the box: false after telling the user, so the focus stays.
bool runTimeEntered(const QString& text);
// The box loses the focus: the text to keep, "3:00" after telling the user when it was
// not a time (the focus then goes back to the box).
QString runTimeLeft(const QString& text);

}  // namespace conv
