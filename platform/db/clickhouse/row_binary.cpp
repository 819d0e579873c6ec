// The binary row form: strings with their length as a varint, integers and date-times
// little-endian, a date-time as its seconds since 1970 read as UTC.

#include "platform/db/clickhouse/row_binary.h"

#include <QDate>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace db::clickhouse {
namespace {

// Blocks live at most while one fills and, for each target, one waits and one is on its
// way: with two shards five, and the import stays in 64 MiB.
constexpr qsizetype kBlockBytes = 6 << 20;
// The Julian day number of 1970-01-01; subtracting it from a date's Julian day counts days since
// the Unix epoch.
constexpr qint64 kUnixEpochJulianDay = 2440588;  // 1970-01-01

// One kind per writable server type; kinds_ holds them in the insert's column order.
enum class Kind { Text, DateTime, Int64, UInt64, UInt32, Float64 };

// Any type beginning with DateTime, such as DateTime('UTC'), maps to DateTime. An unknown type
// throws while the appender is built, before any row.
Kind kindOf(const QString& type) {
  if (type.startsWith(QLatin1String("DateTime"))) return Kind::DateTime;
  if (type == u"Int64") return Kind::Int64;
  if (type == u"UInt64") return Kind::UInt64;
  if (type == u"UInt32") return Kind::UInt32;
  if (type == u"Float64") return Kind::Float64;
  if (type == u"String") return Kind::Text;
  throw DbError(QStringLiteral("ｻｰﾊﾞｰの列の型 %1 には書き込めません。").arg(type));
}

template <typename T>
void putLittle(QByteArray& out, T v) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &v, sizeof(T));  // the machines we build for are little-endian
  out.append(bytes, sizeof(T));
}

// Writes seven bits per byte, lowest first, with the high bit set on every byte but the last.
// Example: 300 gives 0xAC 0x02.
void putVarint(QByteArray& out, quint64 v) {
  while (v >= 0x80) {
    out.append(char(v | 0x80));
    v >>= 7;
  }
  out.append(char(v));
}

// Reads exactly n ASCII digits and returns -1 at the first non-digit, so callers can reject the
// field.
int digits(const char* p, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9') return -1;
    v = v * 10 + (p[i] - '0');
  }
  return v;
}

// Each target gets its own thread sending one block per insert statement. At most one block waits
// while another is sent, so the producer blocks in hand() instead of piling up memory. The first
// failure is kept, and every later hand() or drain() throws it.
class Sender {
 public:
  Sender(std::shared_ptr<HttpLink> link, QString insert, Settings settings)
      : link_(std::move(link)), insert_(std::move(insert)), settings_(std::move(settings)), thread_([this] { run(); }) {}
  // Clearing the queue drops blocks not yet sent. A send already in progress finishes before
  // join() returns.
  ~Sender() {
    {
      std::lock_guard lock(m_);
      stopping_ = true;
      queue_.clear();
    }
    changed_.notify_all();
    thread_.join();
  }
  // Hands a block over; waits while one is still waiting to go. Throws what failed.
  void hand(QByteArray block) {
    std::unique_lock lock(m_);
    // A failure also ends the wait, so the error surfaces instead of blocking forever.
    changed_.wait(lock, [&] { return queue_.empty() || failed_; });
    rethrow();
    queue_.push_back(std::move(block));
    changed_.notify_all();
  }
  // Waits until every block is stored.
  void drain() {
    std::unique_lock lock(m_);
    // An empty queue alone is not enough: the last block leaves the queue before it is sent, and
    // busy_ covers that gap.
    changed_.wait(lock, [&] { return (queue_.empty() && !busy_) || failed_; });
    rethrow();
  }

 private:
  void rethrow() {
    if (failed_) throw DbError(error_.text(), error_.code());
  }
  // busy_ is set under the same lock that takes the block, so drain() never sees an empty queue
  // and an idle thread while a block is in between. The notify after popping wakes a hand()
  // waiting for room.
  void run() {
    for (;;) {
      QByteArray block;
      {
        std::unique_lock lock(m_);
        changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
        if (stopping_) return;
        block = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
      }
      changed_.notify_all();
      // The send runs without the lock, so hand() can queue the next block meanwhile; only DbError
      // is caught and stored.
      try {
        link_->run(insert_, block, settings_);
      } catch (const DbError& e) {
        std::lock_guard lock(m_);
        failed_ = true;
        error_ = e;
      }
      {
        std::lock_guard lock(m_);
        busy_ = false;
      }
      changed_.notify_all();
    }
  }

  std::shared_ptr<HttpLink> link_;
  QString insert_;
  Settings settings_;
  std::mutex m_;
  std::condition_variable changed_;
  std::deque<QByteArray> queue_;
  bool busy_ = false, stopping_ = false, failed_ = false;
  DbError error_{QString()};
  std::thread thread_;
};

// Cells of one row are gathered through the bind calls, and append() writes them in column order
// followed by the fixed bytes. A block goes to a sender once it reaches kBlockBytes, and finish()
// sends the rest and waits for all senders.
class RowBinaryAppender : public RowAppender {
 public:
  RowBinaryAppender(const QList<InsertTarget>& targets, const QStringList& types, QByteArray fixed,
                    const Settings& settings)
      : fixed_(std::move(fixed)) {
    for (const InsertTarget& t : targets) senders_.push_back(std::make_unique<Sender>(t.link, t.insert, settings));
    for (const QString& t : types) kinds_.push_back(kindOf(t));
    cells_.resize(kinds_.size());
    // The extra 64 KiB gives room for the row that crosses the limit, so the block usually need
    // not grow.
    block_.reserve(kBlockBytes + (64 << 10));
  }
  void bindText(int column, const char* utf8, int bytes) override {
    Cell& c = cell(column);
    c.bytes.assign(utf8, std::size_t(bytes));
    c.isNumber = false;
    c.bound = true;
  }
  void bindText(int column, const QString& text) override {
    const QByteArray b = text.toUtf8();
    bindText(column, b.constData(), int(b.size()));
  }
  void bindInt64(int column, std::int64_t value) override {
    Cell& c = cell(column);
    c.number = value;
    c.isNumber = true;
    c.bound = true;
  }
  // An unbound cell writes 0 into a numeric column and makes a date-time column throw.
  void bindNull(int column) override {
    Cell& c = cell(column);
    c.bound = false;
  }
  void append() override {
    for (std::size_t i = 0; i < kinds_.size(); ++i) {
      Cell& c = cells_[i];
      put(kinds_[i], c, int(i));
      c.bytes.clear();  // keeps its capacity for the next row
      c.isNumber = false;
      c.bound = false;
    }
    // The same fixed_ bytes follow each row's own columns.
    block_.append(fixed_);
    if (block_.size() >= kBlockBytes) handOver();
  }
  // The last partial block is handed over before draining, and drain() rethrows a sender's stored
  // failure.
  void finish() override {
    if (!block_.isEmpty()) handOver();
    for (auto& s : senders_) s->drain();
  }

 private:
  struct Cell {
    std::string bytes;
    std::int64_t number = 0;
    bool isNumber = false;
    bool bound = false;
  };
  // Blocks go to the targets in turn, so every shard stores its share at the same time.
  void handOver() {
    // With two senders, blocks go to 0, 1, 0, 1 and so on. hand() may wait while the chosen sender
    // still has a block queued.
    senders_[next_]->hand(std::move(block_));
    next_ = (next_ + 1) % senders_.size();
    block_ = QByteArray();
    block_.reserve(kBlockBytes + (64 << 10));
  }

  Cell& cell(int column) {
    if (column < 0 || std::size_t(column) >= cells_.size())
      throw DbError(QStringLiteral("列番号 %1 はこのﾃｰﾌﾞﾙにありません。").arg(column));
    return cells_[std::size_t(column)];
  }

  // Text bound to a numeric column is parsed as a decimal integer, and an unbound cell gives 0.
  // Float64 columns therefore receive whole numbers only.
  std::int64_t numberOf(const Cell& c, int column) {
    if (!c.bound) return 0;
    if (c.isNumber) return c.number;
    std::int64_t v = 0;
    bool ok = false;
    v = QByteArray::fromStdString(c.bytes).toLongLong(&ok);
    if (!ok) throw DbError(QStringLiteral("列 %1 の値 %2 は数値ではありません。").arg(column).arg(QString::fromStdString(c.bytes)));
    return v;
  }

  void put(Kind kind, const Cell& c, int column) {
    switch (kind) {
      case Kind::Text: {
        // A number bound to a text column is written as its decimal text.
        const std::string text = c.isNumber ? std::to_string(c.number) : c.bytes;
        putVarint(block_, text.size());
        block_.append(text.data(), qsizetype(text.size()));
        break;
      }
      case Kind::Int64: putLittle<qint64>(block_, numberOf(c, column)); break;
      case Kind::UInt64: putLittle<quint64>(block_, quint64(numberOf(c, column))); break;
      case Kind::UInt32: putLittle<quint32>(block_, quint32(numberOf(c, column))); break;
      case Kind::Float64: putLittle<double>(block_, double(numberOf(c, column))); break;
      case Kind::DateTime: {
        // "YYYY-MM-DD HH:MM:SS", the wall clock as logged, kept as if it were UTC.
        const std::string& s = c.bytes;
        qint64 seconds = -1;
        // Only the exact 19-character form is read. Anything else, an unbound cell or an invalid
        // date leaves seconds at -1 and throws. Example: "1970-01-02 00:00:01" is day 1, giving
        // 86400 + 1 = 86401.
        if (c.bound && s.size() == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':') {
          const int y = digits(s.data(), 4), mo = digits(s.data() + 5, 2), d = digits(s.data() + 8, 2);
          const int h = digits(s.data() + 11, 2), mi = digits(s.data() + 14, 2), se = digits(s.data() + 17, 2);
          const QDate day(y, mo, d);
          if (day.isValid() && h >= 0 && h < 24 && mi >= 0 && mi < 60 && se >= 0 && se < 60)
            seconds = (day.toJulianDay() - kUnixEpochJulianDay) * 86400 + h * 3600 + mi * 60 + se;
        }
        // The upper bound is the largest value the 32-bit unsigned seconds written below can hold.
        if (seconds < 0 || seconds > 0xFFFFFFFFLL)
          throw DbError(QStringLiteral("日時 %1 はｻｰﾊﾞｰに保存できません（1970年から2105年まで）。")
                            .arg(QString::fromStdString(s)));
        putLittle<quint32>(block_, quint32(seconds));
        break;
      }
    }
  }

  std::vector<Kind> kinds_;
  std::vector<Cell> cells_;
  QByteArray fixed_;
  QByteArray block_;
  std::vector<std::unique_ptr<Sender>> senders_;
  std::size_t next_ = 0;
};

}  // namespace

// At least one target is needed, since handOver() takes the next index modulo the number of
// senders.
std::unique_ptr<RowAppender> makeRowBinaryAppender(const QList<InsertTarget>& targets, const QStringList& types,
                                                   const QByteArray& fixedBytes, const Settings& settings) {
  if (targets.isEmpty()) throw DbError(QStringLiteral("行を送る先のｻｰﾊﾞｰがありません。"));
  return std::make_unique<RowBinaryAppender>(targets, types, fixedBytes, settings);
}

}  // namespace db::clickhouse
