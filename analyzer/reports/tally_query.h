#pragma once
// The queries of the tally windows: how each is restricted to the view and the target URL,
// the URL tally, and the two cross tallies with their time buckets.

#include <QString>
#include <QStringList>

// The where clause of every tally: the view condition `w` and the target URL condition
// `c`, either of which may be empty.
QString TallyWhere(const QString& w, const QString& c);

// Requests per target URL, most requested first, equal counts in URL order.
QString UrlTallyQuery(const QString& where);
// One row per client address, one column per target URL.
QString ClientUrlTallyQuery(const QString& where);

// The time buckets of the URL by date cross tally, in the order of its selector.
enum TimeBucket { BucketHour = 0, BucketDate, BucketWeekday, BucketMonth, BucketQuarter, BucketYear,
                  BucketDay, BucketCount };
QStringList TimeBucketNames();  // "時間別集計" ... "同一日集計"
// One row per target URL, one column per value of `bucket` among the rows.
QString UrlTimeTallyQuery(const QString& where, int bucket);
// The bucket the window opens with, from the calendar days of the all-address view.
int InitialTimeBucket(int calendarDays);
// The weekday buckets come back as "1" to "7": their captions are "日" to "土". Any other
// caption stays as it is.
QString WeekdayBucketCaption(const QString& caption);
