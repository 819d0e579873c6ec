#include "analyzer/store/data_source.h"

#include <QUrl>

std::unique_ptr<db::Database> DataSource::openForReading() const {
  if (server) return db::ServerDatabase::connect(*server);
  return db::Database::open(path, db::OpenMode::ReadOnlyShared);
}

QString DataSource::shownName() const {
  if (!server) return path;
  const QUrl url(server->url);
  QString host = url.host();
  if (url.port() > 0) host += u':' + QString::number(url.port());
  return host + u'/' + server->database;
}

DataSource CurrentData(const Session& session) { return DataSource{session.curDbPath, session.server}; }
