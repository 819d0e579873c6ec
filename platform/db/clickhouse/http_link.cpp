// The HTTP exchanges with a server, run on a thread that owns the network manager.

#include "platform/db/clickhouse/http_link.h"

#include "platform/db/engine.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QUuid>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>

namespace db::clickhouse {

// The URL for messages: user name, password, query, fragment and a trailing slash removed.
QString shownUrl(const QString& text) {
  return QUrl(text).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash)
      .toString();
}

namespace {

// Caps the answer bytes queued in an Exchange; it is also the reply's read buffer size, so reading
// from the network stalls once both are full.
constexpr qint64 kHeldBytes = 8 << 20;  // answer bytes held for the reader at most
constexpr qint64 kPiece = 1 << 20;

// The server's own words from an error body: "Code: 60, e.displayText() = DB::Exception:
// Table x doesn't exist, e.what() = DB::Exception" (older) or "Code: 60. DB::Exception:
// ... (UNKNOWN_TABLE)" (newer).
QString serverWords(const QByteArray& body, int* code) {
  // The code after "Code:" goes to *code, which is left alone when there is none; the text after
  // "DB::Exception: " is cut at ", e.what()" and kept to 500 characters.
  const QString text = QString::fromUtf8(body).trimmed();
  static const QRegularExpression re(QStringLiteral(R"(Code:\s*(\d+))"));
  if (const auto m = re.match(text); m.hasMatch()) *code = m.captured(1).toInt();
  QString words = text;
  const int at = words.indexOf(QStringLiteral("DB::Exception: "));
  if (at >= 0) words = words.mid(at + 15);
  const int what = words.indexOf(QStringLiteral(", e.what()"));
  if (what >= 0) words = words.left(what);
  if (words.size() > 500) words = words.left(500) + QStringLiteral("…");
  return words;
}

}  // namespace

// Shared by the worker thread, which fills it, and the reader's thread, which empties it;
// everything but `reply` is guarded by m, and cv wakes the reader. `done` is set once, `failed`
// only with it.
struct Exchange {
  std::mutex m;
  std::condition_variable cv;
  std::deque<QByteArray> pieces;
  qint64 held = 0;
  bool done = false;
  bool failed = false;
  QString error;
  int errorCode = 0;
  QByteArray errorBody;
  // Set while a pump is queued for the worker, so a reader taking many pieces does not pile up
  // pumps.
  bool pumpAsked = false;
  bool interrupted = false;
  QString queryId;
  QPointer<QNetworkReply> reply;  // worker thread only
};

class Worker : public QObject {
 public:
  explicit Worker(const ServerLogin& login) : login_(login) {}

  // Runs on the worker thread; the network manager is made there on first use so it belongs to
  // that thread. live_ keeps the exchange alive and lets abortAll find it.
  void start(const std::shared_ptr<Exchange>& ex, const QNetworkRequest& request, const QByteArray& data) {
    if (!manager_) manager_ = new QNetworkAccessManager(this);
    QNetworkReply* reply = manager_->post(request, data);
    reply->setReadBufferSize(kHeldBytes);
    ex->reply = reply;
    live_.insert(ex);
    QObject::connect(reply, &QNetworkReply::readyRead, this, [this, ex] { pump(ex); });
    QObject::connect(reply, &QNetworkReply::finished, this, [this, ex] { pump(ex); });
  }

  // Moves what the reply holds to the reader while there is room; ends the exchange once
  // the reply is finished and drained.
  void pump(const std::shared_ptr<Exchange>& ex) {
    // Null once the exchange is done; later readyRead or queued pumps do nothing.
    QNetworkReply* reply = ex->reply;
    if (!reply) return;
    // 0 until the headers arrive.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::unique_lock lock(ex->m);
    ex->pumpAsked = false;
    // An error status's body is kept whole for the message and never given to the reader.
    if (status != 0 && status != 200) {
      ex->errorBody += reply->readAll();
    } else {
      // Moves pieces of up to kPiece bytes until kHeldBytes are queued; what is left waits in the
      // reply until the reader frees room and asks for another pump.
      while (reply->bytesAvailable() > 0 && ex->held < kHeldBytes) {
        QByteArray piece = reply->read(kPiece);
        ex->held += piece.size();
        ex->pieces.push_back(std::move(piece));
      }
    }
    // The exchange ends only when the reply is finished and drained, so no data is lost, and only
    // once.
    if (reply->isFinished() && reply->bytesAvailable() == 0 && !ex->done) {
      if (reply->error() != QNetworkReply::NoError || (status != 0 && status != 200)) {
        ex->failed = true;
        ex->error = describe(reply, status, ex->errorBody, &ex->errorCode);
        // An abort from abortAll becomes the engine's Interrupted code in read().
        if (reply->error() == QNetworkReply::OperationCanceledError) ex->interrupted = true;
      }
      ex->done = true;
      live_.erase(ex);
      reply->deleteLater();
      ex->reply = nullptr;
    }
    lock.unlock();
    // Notified after unlocking, so the woken reader can take the lock at once.
    ex->cv.notify_all();
  }

  // Breaks the exchanges off, and asks the server to stop their queries: a server that
  // waits for the end of a query before it answers does not notice the client leaving.
  void abortAll() {
    QStringList ids;
    QNetworkRequest kill;
    // Loops over a copy: pump may run during abort() and erase the exchange from live_.
    for (const auto& ex : std::set<std::shared_ptr<Exchange>>(live_)) {
      if (!ex->reply) continue;
      ids << u'\'' + ex->queryId + u'\'';
      // The request to stop reuses the URL, credentials and TLS settings of an aborted request,
      // its query removed so that only the statement in the body runs.
      kill = ex->reply->request();
      ex->reply->abort();
    }
    if (ids.isEmpty() || !manager_) return;
    QUrl url = kill.url().adjusted(QUrl::RemoveQuery);
    kill.setUrl(url);
    kill.setTransferTimeout(10000);
    QNetworkReply* reply =
        manager_->post(kill, QStringLiteral("KILL QUERY WHERE query_id IN (%1) ASYNC").arg(ids.join(u',')).toUtf8());
    // Counts stop requests not yet answered; when the last one is and quitWhenKillsSent has been
    // called, the thread quits.
    ++kills_;
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] {
      reply->deleteLater();
      if (--kills_ == 0 && quitAfterKills_) QThread::currentThread()->quit();
    });
  }

  // Ends the thread once the requests to stop queries are answered.
  void quitWhenKillsSent() {
    quitAfterKills_ = true;
    if (kills_ == 0) QThread::currentThread()->quit();
  }

 private:
  QString describe(QNetworkReply* reply, int status, const QByteArray& body, int* code) {
    const QString server = shownUrl(login_.url);
    // A 401 or 403, or a body with server code 192, 193 or 516, gives the message about user name
    // and password.
    if (status == 401 || status == 403 || body.contains("Code: 192") || body.contains("Code: 193") ||
        body.contains("Code: 516"))
      return QStringLiteral("ｻｰﾊﾞｰ %1 にﾛｸﾞｲﾝできません。ﾕｰｻﾞ名かﾊﾟｽﾜｰﾄﾞが違います。").arg(server);
    // Other error statuses show the server's own words, or Qt's error text when the body has none.
    if (status != 0 && status != 200) {
      const QString words = serverWords(body, code);
      return QStringLiteral("ｻｰﾊﾞｰ %1 がｴﾗｰを返しました: %2").arg(server, words.isEmpty() ? reply->errorString() : words);
    }
    switch (reply->error()) {
      case QNetworkReply::OperationCanceledError:
        return QStringLiteral("ｻｰﾊﾞｰ %1 とのやり取りを中断しました。").arg(server);
      case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("ｻｰﾊﾞｰ %1 の証明書を確認できません（%2）。").arg(server, reply->errorString());
      case QNetworkReply::TimeoutError:
        // The timeout is shown in whole seconds, e.g. 30000 ms as 30.
        return QStringLiteral("ｻｰﾊﾞｰ %1 から %2 秒応答がありません。").arg(server).arg(login_.timeoutMs / 1000);
      case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("ｻｰﾊﾞｰ %1 が途中で接続を切りました。").arg(server);
      default:
        return QStringLiteral("ｻｰﾊﾞｰ %1 に接続できません（%2）。").arg(server, reply->errorString());
    }
  }

  ServerLogin login_;
  QNetworkAccessManager* manager_ = nullptr;
  int kills_ = 0;
  bool quitAfterKills_ = false;
  std::set<std::shared_ptr<Exchange>> live_;
};

namespace {

// The reader's side of an Exchange, read on the caller's thread: read() blocks until a piece is
// queued or the exchange is done, returns an empty array at the end, and throws DbError once the
// exchange has failed, even with pieces still queued.
class StreamedAnswer : public Answer {
 public:
  StreamedAnswer(std::shared_ptr<Exchange> ex, Worker* worker) : ex_(std::move(ex)), worker_(worker) {}
  QByteArray read() override {
    std::unique_lock lock(ex_->m);
    ex_->cv.wait(lock, [&] { return !ex_->pieces.empty() || ex_->done; });
    if (ex_->failed) throw DbError(ex_->error, ex_->interrupted ? engine_code::Interrupted : 0);
    if (ex_->pieces.empty()) return {};
    QByteArray piece = std::move(ex_->pieces.front());
    ex_->pieces.pop_front();
    ex_->held -= piece.size();
    // Room again: the worker reads on from the reply.
    if (!ex_->done && !ex_->pumpAsked && ex_->held < kHeldBytes / 2) {
      ex_->pumpAsked = true;
      auto ex = ex_;
      // pump runs on the worker thread, where the reply lives.
      QMetaObject::invokeMethod(worker_, [w = worker_, ex] { w->pump(ex); }, Qt::QueuedConnection);
    }
    return piece;
  }

 private:
  std::shared_ptr<Exchange> ex_;
  // The Worker is deleted when the link's thread finishes.
  Worker* worker_;
};

}  // namespace

struct HttpLink::Impl {
  ServerLogin login;
  QThread thread;
  Worker* worker = nullptr;
  QSslConfiguration tls;
};

// Reads the extra CA certificates as PEM and throws when the file gives none, before any thread is
// started. The Worker is moved to the link's thread and deleted when it finishes.
HttpLink::HttpLink(ServerLogin login) : d_(std::make_unique<Impl>()) {
  d_->login = std::move(login);
  d_->tls = QSslConfiguration::defaultConfiguration();
  if (!d_->login.caFile.isEmpty()) {
    const auto certs = QSslCertificate::fromPath(d_->login.caFile, QSsl::Pem);
    if (certs.isEmpty())
      throw DbError(QStringLiteral("証明書のﾌｧｲﾙ %1 を読めません。").arg(d_->login.caFile));
    d_->tls.addCaCertificates(certs);
  }
  d_->worker = new Worker(d_->login);
  d_->worker->moveToThread(&d_->thread);
  QObject::connect(&d_->thread, &QThread::finished, d_->worker, &QObject::deleteLater);
  d_->thread.setObjectName(QStringLiteral("server link"));
  d_->thread.start();
}

HttpLink::~HttpLink() {
  // Queued to the worker before quitWhenKillsSent, so the requests to stop are sent before the
  // thread decides to quit.
  abortAll();
  Worker* w = d_->worker;
  QMetaObject::invokeMethod(w, [w] { w->quitWhenKillsSent(); }, Qt::QueuedConnection);
  // A server that does not answer the request to stop is not waited for long.
  if (!d_->thread.wait(3000)) {
    d_->thread.quit();
    d_->thread.wait();
  }
}

const ServerLogin& HttpLink::login() const { return d_->login; }

// Returns at once: the post is queued to the worker and the answer streams in through read().
// Without data the statement is the body; with data the statement goes in the URL and the data is
// the body. The query_id lets abortAll stop the query on the server.
std::unique_ptr<Answer> HttpLink::send(const QString& statement, const QByteArray& data, const Settings& settings) {
  QUrl url = QUrl(d_->login.url).adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
  // An empty path becomes "/".
  if (url.path().isEmpty()) url.setPath(QStringLiteral("/"));
  // Every value percent-encoded by us: a "+" or "&" in a name must reach the server as it is.
  QByteArray query;
  const auto add = [&](const QString& name, const QString& value) {
    if (!query.isEmpty()) query += '&';
    query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
  };
  if (!d_->login.database.isEmpty()) add(QStringLiteral("database"), d_->login.database);
  // The answer comes only when the statement is done: an error part-way cannot pass for
  // a short result.
  add(QStringLiteral("wait_end_of_query"), QStringLiteral("1"));
  const QString queryId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  add(QStringLiteral("query_id"), queryId);
  for (const auto& [name, value] : settings) add(name, value);
  const bool statementInUrl = !data.isEmpty();
  if (statementInUrl) add(QStringLiteral("query"), statement);
  // Strict mode keeps the already encoded query as it is.
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
  // Basic authorization from "user:password" in UTF-8, sent when either is given.
  if (!d_->login.user.isEmpty() || !d_->login.password.isEmpty()) {
    const QByteArray pair = d_->login.user.toUtf8() + ':' + d_->login.password.toUtf8();
    request.setRawHeader("Authorization", "Basic " + pair.toBase64());
  }
  request.setTransferTimeout(d_->login.timeoutMs);
  // The extra certificates apply only to https.
  if (url.scheme() == u"https") request.setSslConfiguration(d_->tls);
  auto ex = std::make_shared<Exchange>();
  ex->queryId = queryId;
  const QByteArray body = statementInUrl ? data : statement.toUtf8();
  Worker* w = d_->worker;
  QMetaObject::invokeMethod(w, [w, ex, request, body] { w->start(ex, request, body); }, Qt::QueuedConnection);
  return std::make_unique<StreamedAnswer>(ex, w);
}

// Blocks until the whole answer is in; an empty piece ends it.
QByteArray HttpLink::run(const QString& statement, const QByteArray& data, const Settings& settings) {
  auto answer = send(statement, data, settings);
  QByteArray all;
  for (QByteArray piece = answer->read(); !piece.isEmpty(); piece = answer->read()) all += piece;
  return all;
}

// Queued, because the replies and the manager belong to the worker's thread.
void HttpLink::abortAll() {
  Worker* w = d_->worker;
  QMetaObject::invokeMethod(w, [w] { w->abortAll(); }, Qt::QueuedConnection);
}

}  // namespace db::clickhouse
