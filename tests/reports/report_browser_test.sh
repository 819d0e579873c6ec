#!/usr/bin/env bash
# The shared report as a reader sees it: tavrin-cli report on a small log, rendered by
# chromium headless without a network and read back from the rendered DOM. Its figures
# are those query and tally give, text from the log (script and markup in URLs and user
# names) stays text, the JSON form follows docs/report.schema.json and says the same, and
# a view of many days and many URLs stays under 1 MB.
#   report_browser_test.sh SOURCE_DIR BUILD_DIR     (CHROMIUM: the browser, default chromium)
set -euo pipefail
src=$(cd "${1:?usage: report_browser_test.sh SOURCE_DIR BUILD_DIR}" && pwd)
build=$(cd "${2:?usage: report_browser_test.sh SOURCE_DIR BUILD_DIR}" && pwd)
cli=$build/tavrin-cli
chromium=${CHROMIUM:-chromium}
fail() { echo "report_browser_test: FAIL: $*" >&2; exit 1; }
[ -x "$cli" ] || fail "$cli is missing (build it first)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Neither program reads or writes the user's settings and caches.
export HOME=$work/home TMP=$work/tmp XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$TMP" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 0700 "$XDG_RUNTIME_DIR"
unset TEMP

# Five days over two Sundays and two Tuesdays (so the averages per day have decimals), six
# clients, statuses 200, 304, 404 and 500, and lines whose URL or user name is markup.
python3 - >small.log <<'EOF'
days = ["11/29/26", "12/1/26", "12/2/26", "12/6/26", "12/8/26"]
clients = ["192.168.1.5", "192.168.1.23", "10.1.2.3", "203.0.113.25", "198.51.100.7", "172.16.8.3"]
urls = ["/index.htm", "/index.htm", "/products/list.asp", "/images/logo.gif", "/css/site.css", "/search.asp"]
statuses = ["200", "200", "304", "200", "404", "200", "500", "200"]
def line(client, user, day, time, status, url):
    print(f"{client}, {user}, {day}, {time}, W3SVC1, WEB1, 10.0.0.1, 10, 20, 300, {status}, 0, GET, {url}, -,")
for d, day in enumerate(days):
    for i in range(20 + 7 * d):
        line(clients[(i * 7 + d) % 6], "-", day, f"{(i * 5 + d * 3) % 24}:{i % 60:02d}:05",
             statuses[(i + d) % 8], urls[(i * 3 + d) % 6])
for i in range(3):
    line("10.9.9.9", "-", days[i], "9:00:00", "404", "/<script>alert(1)</script>")
for i in range(2):
    line("10.9.9.9", "-", days[i], "10:00:00", "500", '/"><img src=x onerror=alert(2)>')
line("10.9.9.8", "<b>bold</b>", days[4], "11:00:00", "200", "/index.htm")
EOF
"$cli" import -o small.mdb small.log >/dev/null 2>import.err || fail "import: $(cat import.err)"
"$cli" report small.mdb -o r.html || fail "report to HTML"
"$cli" report small.mdb --format json -o r.json || fail "report to JSON"

# Network off: in a network namespace of its own when that can be had, else every
# connection and name lookup sent nowhere.
flags=(--headless --no-sandbox --disable-gpu --no-first-run --user-data-dir="$work/profile")
if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  browse=(unshare -n "$chromium")
else
  browse=("$chromium" --proxy-server=socks5://127.0.0.1:9 "--host-resolver-rules=MAP * ~NOTFOUND")
fi
# A few seconds; a script the page should not run can hold it for ever with a dialog.
timeout 60 "${browse[@]}" "${flags[@]}" --dump-dom "file://$work/r.html" >dom.html 2>chromium.err ||
  fail "chromium did not render the page in 60 s (a script from the log waiting on a dialog?): $(tail -3 chromium.err)"

python3 - "$cli" small.mdb dom.html r.json "$src/docs/report.schema.json" <<'EOF' || exit 1
import csv, io, json, subprocess, sys
from html.parser import HTMLParser
import jsonschema

cli, db, dom, report_json, schema_file = sys.argv[1:]
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)

class Dom(HTMLParser):
    """Summary figures by id, table rows as (data-value, text) cells, and what must not be there."""
    def __init__(self):
        super().__init__()
        self.figures, self.tables, self.tags, self.handlers = {}, {}, {}, []
        self.table = self.row = self.cell = None
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.tags[tag] = self.tags.get(tag, 0) + 1
        self.handlers += [k for k in a if k.startswith("on")]
        if tag == "dd":
            self.figures[a.get("id")] = a.get("data-value")
        elif tag == "table":
            self.table = self.tables.setdefault(a.get("id"), [])
        elif tag == "tr" and self.table is not None:
            self.row = []
        elif tag == "td" and self.row is not None:
            self.cell = [a.get("data-value"), ""]
    def handle_data(self, data):
        if self.cell is not None:
            self.cell[1] += data
    def handle_endtag(self, tag):
        if tag == "td" and self.cell is not None:
            self.row.append(tuple(self.cell))
            self.cell = None
        elif tag == "tr" and self.row is not None:
            if self.row:  # heading rows hold th only
                self.table.append(self.row)
            self.row = None
        elif tag == "table":
            self.table = None

page = Dom()
page.feed(open(dom, encoding="utf-8").read())

def run(*args):
    out = subprocess.run([cli, *args], check=True, capture_output=True).stdout.decode("utf-8")
    return list(csv.reader(io.StringIO(out)))
def one(sql):
    return run("query", db, sql)[1][0]

# Summary figures as query counts them.
expected = {
    "requests": one("SELECT COUNT(*) AS n FROM WWW"),
    "failed": one("SELECT COUNT(*) AS n FROM WWW WHERE Left(ｻｰﾋﾞｽ状態, 1) IN ('4', '5')"),
    "clients": one("SELECT COUNT(*) AS n FROM (SELECT DISTINCT ｸﾗｲｱﾝﾄIPｱﾄﾞﾚｽ FROM WWW)"),
    "urls": one("SELECT COUNT(*) AS n FROM (SELECT DISTINCT 対象URL FROM WWW)"),
    "bytes": one("SELECT SUM(送信ﾊﾞｲﾄ) AS n FROM WWW"),
    "days": one("SELECT COUNT(*) AS n FROM (SELECT DISTINCT Left(接続日時, 10) FROM WWW)"),
}
for k, v in expected.items():
    check(page.figures.get(k) == v, f"summary #{k}: page {page.figures.get(k)}, query {v}")

# Top URLs as the URL tally ranks them: the URL as shown and the count.
tally = [tuple(r) for r in run("tally", db, "--report", "url")[1:51]]
shown = [(r[1][1], r[2][0]) for r in page.tables.get("top-urls", [])]
check(shown == tally, f"top URLs:\n  page  {shown}\n  tally {tally}")

# The weekday and hour table: labels, totals and averages as the chart window's CSV.
def chart(*more):
    return [(r[0], r[1]) for r in run("tally", db, "--report", "weekday-hour", *more) if r and r[0] not in ("", "曜日", "時間帯")]
rows = page.tables.get("weekday-hour-table", [])
check([(r[0][1], r[1][0]) for r in rows] == chart(), f"weekday-hour totals: {rows}")
check([(r[0][1], r[2][0]) for r in rows] == chart("--average"), f"weekday-hour averages: {rows}")

# Markup from the log is text: the page's own script only, no handler, no element from
# the log, and the URLs shown as they were requested.
check(page.tags.get("script") == 1, f"script elements: {page.tags.get('script')}")
check(not page.handlers, f"event handler attributes: {page.handlers}")
check("b" not in page.tags and "img" not in page.tags, f"elements from the log: {page.tags}")
for table in ("top-urls", "top-failed"):
    texts = [c[1] for r in page.tables.get(table, []) for c in r]
    for url in ("/<script>alert(1)</script>", '/"><img src=x onerror=alert(2)>'):
        check(url in texts, f"{url} is no cell text of {table}")

# The JSON form: valid by the schema, with the page's figures.
data = json.load(open(report_json, encoding="utf-8"))
schema = json.load(open(schema_file, encoding="utf-8"))
validator = jsonschema.Draft202012Validator(schema, format_checker=jsonschema.Draft202012Validator.FORMAT_CHECKER)
for e in validator.iter_errors(data):
    problems.append(f"JSON against the schema: {'/'.join(map(str, e.absolute_path))}: {e.message}")
names = {"requests": "requests", "failed": "failed", "clients": "clients", "urls": "urls", "bytesSent": "bytes",
         "daysWithData": "days"}
summary = {k: str(data["summary"].get(k)) for k in names}
check(summary == {k: page.figures.get(v) for k, v in names.items()}, f"JSON summary {summary}, page {page.figures}")
def text(v):  # a value as the page writes it: 12, 2.3
    return str(int(v)) if float(v).is_integer() else repr(float(v))
for kind, column in (("totals", 1), ("averages", 2)):
    c = data["weekdayHour"][kind]
    values = [text(x["value"]) for x in c["weekdays"] + c["hours"]]
    check(values == [r[column][0] for r in rows], f"JSON weekday-hour {kind}: {values}")

for p in problems:
    print("report_browser_test: FAIL:", p, file=sys.stderr)
sys.exit(1 if problems else 0)
EOF

# Many days and many URLs: 3000 days go by month, 1500 (the most shown one by one) by day;
# either page stays under 1 MB. 21000 distinct URLs, 50 of them shown.
python3 - >big.log <<'EOF'
import datetime
n = 0
for day in range(3000):
    d = datetime.date(2018, 1, 1) + datetime.timedelta(days=day)
    for k in range(7):
        print(f"10.0.{k}.{day % 250}, -, {d.month}/{d.day}/{d.year % 100}, {k * 3}:{k:02d}:00, W3SVC1, WEB1, "
              f"10.0.0.1, 10, 20, 300, {404 if n % 5 == 0 else 200}, 0, GET, /pages/{n}/index.htm, -,")
        n += 1
EOF
"$cli" import -o big.mdb big.log >/dev/null 2>import.err || fail "import of the large log: $(cat import.err)"
"$cli" report big.mdb -o all.html || fail "report of 3000 days"
"$cli" report big.mdb --from 2018/01/01 --to 2022/02/08 -o days.html || fail "report of 1500 days"
for f in all.html days.html; do
  size=$(stat -c %s "$f")
  [ "$size" -lt 1048576 ] || fail "$f is $size bytes"
done
if ! grep -q 'id="days" data-value="3000"' all.html || ! grep -q 'id="days" data-value="1500"' days.html; then
  fail "the large reports do not count their days"
fi
echo "report_browser_test: ok"
