#pragma once
// The report as one JSON document for scripts: the same content as the page, with plain
// numbers. Its form is described by docs/report.schema.json.

#include "analyzer/reports/report_data.h"

#include <QByteArray>

QByteArray ReportJson(const ReportData& report);
