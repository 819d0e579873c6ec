#include "tests/support/conv_machine.h"

#include <QDir>
#include <QFile>
#include <QSettings>

MachineRegistry::MachineRegistry(QString path) : path_(std::move(path)) {
  if (qEnvironmentVariableIsSet("TAVRIN_MACHINE_REGISTRY")) saved_ = qgetenv("TAVRIN_MACHINE_REGISTRY");
  qputenv("TAVRIN_MACHINE_REGISTRY", path_.toUtf8());
}

MachineRegistry::~MachineRegistry() {
  if (saved_)
    qputenv("TAVRIN_MACHINE_REGISTRY", *saved_);
  else
    qunsetenv("TAVRIN_MACHINE_REGISTRY");
}

void MachineRegistry::setIis(const QString& majorVersion, const QString& installPath, const QString& logDir) {
  QFile::remove(path_);
  QSettings reg(path_, QSettings::IniFormat);
  reg.beginGroup(QStringLiteral("SYSTEM/CurrentControlSet/Services/W3SVC/Parameters"));
  if (!majorVersion.isEmpty()) reg.setValue(QStringLiteral("MajorVersion"), majorVersion);
  if (!installPath.isEmpty()) reg.setValue(QStringLiteral("InstallPath"), installPath);
  if (!logDir.isEmpty()) reg.setValue(QStringLiteral("LogFileDirectory"), logDir);
  reg.endGroup();
  reg.sync();
}

QString writeFakeConvlog(const QString& dir, const QString& versionLine, int sleepSeconds) {
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/convlog");
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  QByteArray script = "#!/bin/sh\n";
  if (sleepSeconds > 0) script += "sleep " + QByteArray::number(sleepSeconds) + "\n";
  if (!versionLine.isEmpty()) script += "echo '" + versionLine.toUtf8() + "'\necho 'second line 9.9'\n";
  f.write(script);
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
  return path;
}
