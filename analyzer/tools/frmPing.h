#pragma once
// The small window that asks for the address to ping or trace the route to.

#include "analyzer/tools/ping_command.h"

#include <QDialog>
#include <QUrl>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPing : public QDialog {
  Q_OBJECT
 public:
  // `tempDir` holds the proposed output files; `openFile` opens one that was written
  // in place of a terminal window (false when nothing could); `osFamily` shapes the command
  // line shown as a tip.
  frmPing(QString tempDir, QString osFamily, std::function<bool(const QUrl&)> openFile,
          QWidget* parent = nullptr);

  // What the menu command sets: the mode with its caption, the prompt and the address.
  void prepare(PingMode mode, const QString& address);
  PingMode mode() const { return mode_; }
  QString address() const;

  QLabel* Label1 = nullptr;
  QLineEdit* txtIP = nullptr;
  QCheckBox* chkPing = nullptr;
  QCheckBox* Check1 = nullptr;   // "ﾌｧｲﾙ出力"
  std::array<QPushButton*, 2> cmd{};  // 実行, ｷｬﾝｾﾙ

  // "実行": accepted once the program was started (or tried), rejected for an empty
  // address; otherwise the window stays open.
  void run();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void updateTip();

  PingMode mode_ = PingMode::Trace;
  QString tempDir_;
  QString osFamily_;
  std::function<bool(const QUrl&)> openFile_;
};
