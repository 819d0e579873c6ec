#pragma once
// The report as one HTML page that needs nothing else: its styles, its charts (SVG drawn
// here) and a few lines of script to sort its tables are inside it, it asks the network
// for nothing, reads and prints without scripts, follows the reader's light or dark
// scheme, and stays under 1 MB for a view of any size. Every text from the log is escaped.

#include "analyzer/reports/report_data.h"

#include <QByteArray>
#include <QString>

// Text for HTML: & < > " ' as references.
QString HtmlEscaped(const QString& text);

QByteArray ReportHtml(const ReportData& report);

// The days of the day table and chart: one per day, or one per month (labelled
// "2026/12") when the view spans more days than a page should hold.
struct ReportPeriodRow {
  QString label;
  qint64 requests = 0;
};
QVector<ReportPeriodRow> ReportPeriodRows(const ReportData& report, bool* byMonth = nullptr);
