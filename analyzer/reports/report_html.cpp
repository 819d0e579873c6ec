/*
 * Builds the self-contained HTML page from a ReportData by appending to a Page string buffer. The
 * page runs in a fixed order: a head whose Content-Security-Policy is pinned to the hash of the
 * embedded sort script, then the summary figures, the per-day or per-month bars and table, the
 * weekday and hour charts with totals and averages, and four ranked tables. barChart draws inline
 * SVG bars scaled to the largest value. rankedTable writes cells whose data-value attributes the
 * script sorts by. Every text that may come from the log passes through HtmlEscaped, and keys are
 * shortened by cut.
 */
#include "analyzer/reports/report_html.h"

#include "common/text_utils.h"
#include "common/weekdays.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace {

// A perDay of 1500 entries still gets one row per day, while 1501 entries switch the whole day
// table and chart to month rows.
constexpr int kMostDays = 1500;      // beyond this the day table and chart go by month
constexpr int kLongestShown = 300;   // characters of a URL shown; the rest is left out

// Keeps the page small. A 450-character URL becomes its first 300 characters plus an ellipsis, and
// the page never holds the rest.
QString cut(const QString& text) {
  return text.size() > kLongestShown ? text.left(kLongestShown) + QStringLiteral("…") : text;
}

// Percentage with one decimal. A zero or negative whole gives 0.0% instead of dividing by zero;
// for example, 37 of 1200 gives 3.1%.
QString share(qint64 part, qint64 whole) {
  if (whole <= 0) return QStringLiteral("0.0%");
  return QString::number(100.0 * double(part) / double(whole), 'f', 1) + u'%';
}

// Colours are CSS variables, so the dark-scheme and print blocks only swap values. Print also
// lifts the scroll boxes' height limit so that every row reaches paper.
const char* kStyle = R"css(
:root{color-scheme:light dark;--fg:#1d232b;--muted:#5b6570;--bg:#ffffff;--panel:#f4f6f8;--line:#d9dee3;--bar:#2f6db5;--bar2:#e07b39;--bad:#b3261e}
@media (prefers-color-scheme:dark){:root{--fg:#e6e9ec;--muted:#9aa4ae;--bg:#15191e;--panel:#1e242b;--line:#333b44;--bar:#6aa3e8;--bar2:#f0a36b;--bad:#f2857b}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--fg);font:15px/1.5 "Noto Sans CJK JP","IPAGothic","Hiragino Sans","Meiryo",sans-serif}
main{max-width:1100px;margin:0 auto;padding:24px 28px 48px}
header{border-bottom:2px solid var(--line);margin-bottom:20px;padding-bottom:12px}
h1{font-size:26px;margin:0 0 6px}
h2{font-size:19px;margin:34px 0 10px;padding-bottom:4px;border-bottom:1px solid var(--line)}
.meta{color:var(--muted);margin:2px 0}
.summary{display:grid;grid-template-columns:repeat(auto-fill,minmax(165px,1fr));gap:12px;margin:0}
.summary div{background:var(--panel);border:1px solid var(--line);border-radius:8px;padding:10px 14px}
.summary dt{color:var(--muted);font-size:13px}
.summary dd{margin:2px 0 0;font-size:22px;font-weight:600;font-variant-numeric:tabular-nums}
.summary .bad dd{color:var(--bad)}
svg{display:block;width:100%;height:auto;margin:8px 0 14px}
svg text{fill:var(--muted);font-size:11px}
svg .bar{fill:var(--bar)}
svg .bar2{fill:var(--bar2)}
svg .axis{stroke:var(--line)}
.charts{display:grid;grid-template-columns:1fr 2fr;gap:18px}
table{border-collapse:collapse;width:100%;font-size:14px;margin:6px 0 10px}
th,td{padding:4px 8px;border-bottom:1px solid var(--line);text-align:left;vertical-align:top}
th{background:var(--panel);font-weight:600;white-space:nowrap}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}
td.url{word-break:break-all}
.scroll{max-height:420px;overflow:auto;border:1px solid var(--line);border-radius:6px}
.scroll table{margin:0}
.scroll th{position:sticky;top:0}
th[data-sort]{cursor:pointer}
th[data-sort]::after{content:" \2195";color:var(--muted);font-weight:400}
footer{margin-top:40px;color:var(--muted);font-size:12px}
@media print{:root{--fg:#000;--muted:#444;--bg:#fff;--panel:#f2f2f2;--line:#bbb;--bar:#2f6db5;--bar2:#e07b39;--bad:#b3261e}
 body{font-size:11px}main{max-width:none;padding:0}.scroll{max-height:none;overflow:visible;border:0}
 section{break-inside:avoid-page}h2{break-after:avoid}th[data-sort]::after{content:""}}
@media (max-width:700px){.charts{grid-template-columns:1fr}}
)css";

// Sorting by a heading: numbers by value, texts by code point; a second click turns it.
const char* kScript = R"js(
document.querySelectorAll("th[data-sort]").forEach(function(th){
 th.addEventListener("click",function(){
  var table=th.closest("table"),body=table.tBodies[0],i=Array.prototype.indexOf.call(th.parentNode.children,th);
  var num=th.getAttribute("data-sort")==="n",down=th.getAttribute("data-dir")!=="down";
  th.parentNode.querySelectorAll("th").forEach(function(h){h.removeAttribute("data-dir")});
  th.setAttribute("data-dir",down?"down":"up");
  var rows=Array.prototype.slice.call(body.rows);
  rows.sort(function(a,b){var x=a.cells[i].getAttribute("data-value")||a.cells[i].textContent,y=b.cells[i].getAttribute("data-value")||b.cells[i].textContent;
   var c=num?(Number(x)-Number(y)):(x<y?-1:x>y?1:0);return down?-c:c});
  rows.forEach(function(r){body.appendChild(r)});
 });
});
)js";

// Collects the page as one QString. The char* overload reads UTF-8, so the Japanese literals,
// kStyle and kScript can be streamed directly.
struct Page {
  QString out;
  Page& operator<<(const QString& s) {
    out += s;
    return *this;
  }
  Page& operator<<(const char* s) {
    out += QString::fromUtf8(s);
    return *this;
  }
};

// The data-value holds the raw count for sorting while the cell shows FormatCount's form, so the
// script never parses formatted numbers.
QString numberCell(qint64 n) {
  return QStringLiteral("<td class=\"n\" data-value=\"%1\">%2</td>").arg(n).arg(FormatCount(n));
}

// Unlike numberCell, the sort value and the shown text are the same ChartValueText, so an average
// sorts by exactly what is displayed.
QString valueCell(double v) {
  return QStringLiteral("<td class=\"n\" data-value=\"%1\">%1</td>").arg(HtmlEscaped(ChartValueText(v)));
}

// Vertical bars with their labels under them in a box `width` wide; every
// `labelEvery`-th label is written. A few bars stay slim rather than filling the box.
QString barChart(const QStringList& labels, const QVector<double>& values, const QString& title, int width, int height,
                 const char* barClass, int labelEvery = 1) {
  const int n = int(values.size());
  // Each bar gets an equal slot of the width minus 50, capped at 60 pixels. For example, 7 weekday
  // bars in 330 get min(280/7, 60) = 40, and 24 hour bars in 660 get about 25.4.
  const double step = n > 0 ? std::min(double(width - 50) / n, 60.0) : 0;
  // The tallest value sets the scale. With no values, or a top of zero, every bar gets height
  // zero.
  const double top = values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
  // Leaves 22 pixels under the axis for the labels, which sit at height minus 6.
  const int base = height - 22;
  QString svg = QStringLiteral("<svg viewBox=\"0 0 %1 %2\" role=\"img\" aria-label=\"%3\"><title>%3</title>")
                    .arg(width)
                    .arg(height)
                    .arg(HtmlEscaped(title));
  svg += QStringLiteral("<line class=\"axis\" x1=\"44\" y1=\"%1\" x2=\"%2\" y2=\"%1\"/>").arg(base).arg(width);
  svg += QStringLiteral("<text x=\"40\" y=\"14\" text-anchor=\"end\">%1</text>").arg(HtmlEscaped(ChartValueText(top)));
  for (int i = 0; i < n; ++i) {
    // The largest value reaches 10 pixels below the top, clear of the top-value text at y 14. For
    // height 220 the base is 198, so the tallest bar is 188 high.
    const double h = top > 0 ? values[i] / top * (base - 10) : 0;
    const double x = 46 + i * step;
    svg += QStringLiteral("<rect class=\"%1\" x=\"%2\" y=\"%3\" width=\"%4\" height=\"%5\"><title>%6: %7</title></rect>")
               .arg(QString::fromLatin1(barClass))
               .arg(x, 0, 'f', 1)
               .arg(base - h, 0, 'f', 1)
               .arg(std::max(0.5, step * 0.75), 0, 'f', 1)
               .arg(h, 0, 'f', 1)
               .arg(HtmlEscaped(labels.value(i)), HtmlEscaped(ChartValueText(values[i])));
    // Only every labelEvery-th bar is labelled, centred under the bar, which is 0.75 of the slot
    // wide. The day chart passes days/8, so 40 days label every fifth bar, giving eight labels.
    if (i % labelEvery == 0)
      svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">%3</text>")
                 .arg(x + step * 0.375, 0, 'f', 1)
                 .arg(height - 6)
                 .arg(HtmlEscaped(labels.value(i)));
  }
  return svg + QStringLiteral("</svg>");
}

void rankedTable(Page& p, const char* id, const QStringList& headings, const QVector<ReportRow>& rows, qint64 whole,
                 bool withDetail) {
  // The rank column and every count column sort as numbers.
  p << "<div class=\"scroll\"><table id=\"" << id << "\"><thead><tr><th class=\"n\" data-sort=\"n\">順位</th>";
  // The first heading, and with withDetail the second, sort as text; all others sort as numbers.
  for (int i = 0; i < headings.size(); ++i)
    p << (i == 0 || (withDetail && i == 1) ? QStringLiteral("<th data-sort=\"t\">") : QStringLiteral("<th class=\"n\" data-sort=\"n\">"))
      << HtmlEscaped(headings[i]) << "</th>";
  p << "<th class=\"n\" data-sort=\"n\">割合</th></tr></thead><tbody>";
  int rank = 0;
  for (const ReportRow& r : rows) {
    p << "<tr>" << QStringLiteral("<td class=\"n\" data-value=\"%1\">%1</td>").arg(++rank)
      << "<td class=\"url\">" << HtmlEscaped(cut(r.key)) << "</td>";
    if (withDetail) p << "<td>" << HtmlEscaped(r.detail) << "</td>";
    // The share cell's data-value is the raw fraction to six decimals, so sorting does not depend
    // on the rounded percentage shown.
    p << numberCell(r.count)
      << QStringLiteral("<td class=\"n\" data-value=\"%1\">%2</td>")
             .arg(whole > 0 ? double(r.count) / double(whole) : 0.0, 0, 'f', 6)
             .arg(share(r.count, whole))
      << "</tr>";
  }
  // The empty-table row spans rank, the heading columns and share, so its width is headings plus
  // two: 4 columns for two headings, 5 with the detail column.
  if (rows.isEmpty()) p << "<tr><td colspan=\"" << QString::number(headings.size() + 2) << "\">該当なし</td></tr>";
  p << "</tbody></table></div>";
}

}  // namespace

// Copies character by character, writing references for the five markup characters. Control
// characters other than tab and newline become U+FFFD, so a carriage return is replaced as well.
QString HtmlEscaped(const QString& text) {
  QString out;
  out.reserve(text.size() + 8);
  for (QChar c : text) {
    switch (c.unicode()) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      case '\'': out += QStringLiteral("&#39;"); break;
      default:
        // Control characters have no place in a page; the log may hold them.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n') out += QChar(0xFFFD);
        else out += c;
    }
  }
  return out;
}

// Walks perDay in its stored order. In month mode, consecutive days with the same yyyy/MM label
// are added into the last row, so this relies on perDay being sorted by date. When byMonth is
// given, it receives the chosen mode.
QVector<ReportPeriodRow> ReportPeriodRows(const ReportData& r, bool* byMonth) {
  QVector<ReportPeriodRow> rows;
  const bool months = r.perDay.size() > kMostDays;
  if (byMonth) *byMonth = months;
  // dayOfWeek() runs from 1 (Monday) to 7 (Sunday); % 7 + 1 maps Sunday to 1 and Monday to 2
  // through Saturday to 7, the same numbering the weekday rows below use with d + 1.
  for (const auto& [day, count] : r.perDay) {
    const QString label = months ? day.toString(QStringLiteral("yyyy/MM"))
                                 : day.toString(QStringLiteral("yyyy/MM/dd")) + u'(' + WeekdayName(day.dayOfWeek() % 7 + 1) + u')';
    if (months && !rows.isEmpty() && rows.last().label == label) rows.last().requests += count;
    else rows << ReportPeriodRow{label, count};
  }
  return rows;
}

QByteArray ReportHtml(const ReportData& r) {
  Page p;
  const QString title = QStringLiteral("アクセスレポート ― ") + r.viewText;
  // The policy hash is taken over the exact kScript bytes that are written into the script element
  // at the end, so the two stay in step whenever kScript changes.
  p << "<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\">"
    << "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">"
    // Nothing from elsewhere: no request can leave the page, and only our own script (by
    // its hash) may run, whatever the log held.
    << "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
       "script-src 'sha256-"
    << QString::fromLatin1(QCryptographicHash::hash(QByteArray(kScript), QCryptographicHash::Sha256).toBase64())
    << "'; img-src data:\">"
    << "<meta name=\"generator\" content=\"Tavrin\"><title>" << HtmlEscaped(title) << "</title><style>" << kStyle
    << "</style></head><body><main>\n";

  // An empty periodText shows a placeholder text instead of a blank period.
  p << "<header><h1>アクセスレポート</h1>"
    << "<p class=\"meta\" id=\"view\">表示内容：" << HtmlEscaped(r.viewText)
    << (r.targetText.isEmpty() ? QString() : QStringLiteral("　対象URL：") + HtmlEscaped(r.targetText)) << "</p>"
    << "<p class=\"meta\" id=\"period\">期間：" << HtmlEscaped(r.periodText.isEmpty() ? QStringLiteral("該当なし") : r.periodText)
    << "</p><p class=\"meta\" id=\"made\">作成：" << HtmlEscaped(r.made.toString(QStringLiteral("yyyy/MM/dd HH:mm")))
    << "</p></header>\n";

  // Summary figures.
  const auto figure = [&](const char* id, const char* name, qint64 value, const QString& text, bool bad = false) {
    // data-value keeps the raw number while dd shows the formatted text; bad adds the class that
    // colours the figure.
    p << (bad ? "<div class=\"bad\">" : "<div>") << "<dt>" << name << "</dt><dd id=\"" << id << "\" data-value=\""
      << QString::number(value) << "\">" << HtmlEscaped(text) << "</dd></div>";
  };
  p << "<section id=\"summary\"><h2>概要</h2><dl class=\"summary\">";
  figure("requests", "リクエスト数", r.requests, FormatCount(r.requests));
  // Failed shows its share of all requests and takes the bad colour only when above zero.
  figure("failed", "失敗 (4xx・5xx)", r.failed, FormatCount(r.failed) + QStringLiteral("（") + share(r.failed, r.requests) + QStringLiteral("）"), r.failed > 0);
  figure("clients", "ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ数", r.clients, FormatCount(r.clients));
  figure("urls", "対象URL数", r.urls, FormatCount(r.urls));
  figure("bytes", "送信ﾊﾞｲﾄ", r.bytesSent, FormatCount(r.bytesSent));
  figure("days", "データのある日数", r.daysWithData, FormatCount(r.daysWithData) + QStringLiteral("日"));
  p << "</dl></section>\n";

  // Requests per day (or month).
  bool byMonth = false;
  const QVector<ReportPeriodRow> days = ReportPeriodRows(r, &byMonth);
  p << "<section id=\"per-day\"><h2>" << (byMonth ? "月別リクエスト数" : "日別リクエスト数") << "</h2>";
  {
    QStringList labels;
    QVector<double> values;
    for (const ReportPeriodRow& d : days) {
      labels << (byMonth ? d.label : d.label.mid(5, 5));  // 12/01 under a day's bar
      values << double(d.requests);
    }
    // Labels at least every bar; for example, 100 days label every 12th bar.
    p << barChart(labels, values, byMonth ? QStringLiteral("月別リクエスト数") : QStringLiteral("日別リクエスト数"), 1000,
                  220, "bar", std::max(1, int(days.size()) / 8));
  }
  p << "<div class=\"scroll\"><table id=\"day-table\"><thead><tr><th data-sort=\"t\">" << (byMonth ? "月" : "日付")
    << "</th><th class=\"n\" data-sort=\"n\">ｱｸｾｽ数</th></tr></thead><tbody>";
  // The date cell sorts by its label text, and yyyy/MM/dd or yyyy/MM text orders the same way the
  // dates do.
  for (const ReportPeriodRow& d : days)
    p << "<tr><td data-value=\"" << HtmlEscaped(d.label) << "\">" << HtmlEscaped(d.label) << "</td>" << numberCell(d.requests)
      << "</tr>";
  p << "</tbody></table></div></section>\n";

  // Weekday and hour, as the chart window shows them, totals and averages per day.
  p << "<section id=\"weekday-hour\"><h2>曜日別・時間帯別</h2><div class=\"charts\">";
  {
    QStringList wl, hl;
    QVector<double> wv, hv;
    for (int d = 0; d < 7; ++d) {
      wl << WeekdayName(d + 1);
      wv << r.totals.weekday[std::size_t(d)];
    }
    for (int h = 0; h < 24; ++h) {
      hl << QString::number(h);
      hv << r.totals.hour[std::size_t(h)];
    }
    p << barChart(wl, wv, QStringLiteral("曜日別ｱｸｾｽ数"), 330, 200, "bar")
      << barChart(hl, hv, QStringLiteral("時間帯別ｱｸｾｽ数"), 660, 200, "bar2");
  }
  // No heading here has data-sort, so the script leaves this table in weekday-then-hour order.
  p << "</div><table id=\"weekday-hour-table\"><thead><tr><th>曜日・時間帯</th><th class=\"n\">ｱｸｾｽ数</th>"
       "<th class=\"n\">１日平均</th></tr></thead><tbody>";
  for (int d = 0; d < 7; ++d)
    p << "<tr><td>" << WeekdayName(d + 1) << "</td>" << valueCell(r.totals.weekday[std::size_t(d)])
      << valueCell(r.averages.weekday[std::size_t(d)]) << "</tr>";
  for (int h = 0; h < 24; ++h)
    p << "<tr><td>" << QString::number(h) + QStringLiteral("～") + QString::number(h + 1) << "</td>"
      << valueCell(r.totals.hour[std::size_t(h)]) << valueCell(r.averages.hour[std::size_t(h)]) << "</tr>";
  p << "</tbody></table></section>\n";

  // The URL, client and status tables measure shares against all requests.
  p << "<section id=\"url-section\"><h2>対象URL (上位 " << QString::number(ReportData::kTop) << ")</h2>";
  rankedTable(p, "top-urls", {QStringLiteral("対象URL"), QStringLiteral("ｱｸｾｽ数")}, r.topUrls, r.requests, false);
  p << "</section>\n<section id=\"client-section\"><h2>ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ (上位 " << QString::number(ReportData::kTop) << ")</h2>";
  rankedTable(p, "top-clients", {QStringLiteral("ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ"), QStringLiteral("ｱｸｾｽ数")}, r.topClients, r.requests, false);
  p << "</section>\n<section id=\"statuses\"><h2>ｻｰﾋﾞｽ状態</h2>";
  rankedTable(p, "status-table", {QStringLiteral("ｻｰﾋﾞｽ状態"), QStringLiteral("ｱｸｾｽ数")}, r.statuses, r.requests, false);
  p << "</section>\n<section id=\"failed-urls\"><h2>失敗した対象URL (上位 " << QString::number(ReportData::kTop) << ")</h2>";
  // Failed URLs measure each share against the failed count rather than all requests.
  rankedTable(p, "top-failed", {QStringLiteral("対象URL"), QStringLiteral("ｻｰﾋﾞｽ状態"), QStringLiteral("ｱｸｾｽ数")},
              r.failedUrls, r.failed, true);
  // The script comes last, after every th it binds to exists.
  p << "</section>\n<footer>Tavrin " << QStringLiteral(TAVRIN_VERSION) << " で作成しました。</footer></main><script>"
    << kScript << "</script></body></html>\n";
  return p.out.toUtf8();
}
