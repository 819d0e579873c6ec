#pragma once
// Writing a report to its file, and what the report of a list window's view asks for:
// shared by the window command and tavrin-cli.

#include "analyzer/reports/report_data.h"

#include <QString>

// Writes the page (or the JSON document) to `path`, replacing a file that is there only
// once the new one is complete. Returns why it could not ("" when written).
QString SaveReport(const QString& path, const ReportData& report, bool json);

// The target URL choice of a report's heading as the list window's list shows it ("" for
// every URL).
QString ReportTargetText(int targetChoice, const QString& specifiedUrl);
