#pragma once
// A machine for the converter's tests: a machine registry file of the test's own
// (TAVRIN_MACHINE_REGISTRY points at it while the object lives) and stand-in convlog
// programs that print a version line.

#include <QString>
#include <optional>

class MachineRegistry {
 public:
  // The file is written at `path`; values are set with set() before the code reads them.
  explicit MachineRegistry(QString path);
  ~MachineRegistry();

  // The web server's parameters: an empty text leaves the value out.
  void setIis(const QString& majorVersion, const QString& installPath, const QString& logDir);

 private:
  QString path_;
  std::optional<QByteArray> saved_;
};

// Writes an executable `dir`/convlog that prints `versionLine` (nothing when empty) for
// --version and sleeps `sleepSeconds` first. Returns its path.
QString writeFakeConvlog(const QString& dir, const QString& versionLine, int sleepSeconds = 0);
