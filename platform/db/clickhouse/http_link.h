#pragma once
// The way to a ClickHouse server: its HTTP interface, spoken from a thread of our own, so
// that whoever waits for an answer (a command line, a worker of a window) never runs a
// nested event loop. Answers are streamed with a bounded buffer: a slow reader holds the
// server back instead of filling memory. Every failure becomes a DbError with a text for
// the user that never holds the password.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "platform/db/engine.h"

#include <memory>

namespace db::clickhouse {

// The URL as shown to the user: no user name, no password.
QString shownUrl(const QString& url);

class Answer {
 public:
  virtual ~Answer() = default;
  // The next piece of the body, empty at its end. Throws DbError when the exchange failed.
  virtual QByteArray read() = 0;
};

using Settings = QList<QPair<QString, QString>>;

class HttpLink {
 public:
  explicit HttpLink(ServerLogin login);
  ~HttpLink();
  HttpLink(const HttpLink&) = delete;
  HttpLink& operator=(const HttpLink&) = delete;

  const ServerLogin& login() const;
  // Sends one statement, with `data` after it when given (rows to insert), and streams
  // the answer. The server answers only once the statement is complete, so a failure
  // part-way is a failure, never a short answer.
  std::unique_ptr<Answer> send(const QString& statement, const QByteArray& data = {}, const Settings& settings = {});
  // The whole answer.
  QByteArray run(const QString& statement, const QByteArray& data = {}, const Settings& settings = {});
  // Breaks off every exchange in flight; callable from any thread.
  void abortAll();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace db::clickhouse
