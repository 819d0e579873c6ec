#pragma once
// The manual conversion window: a type, a folder and single files or every file of one
// kind, converted one after another; the window closes itself after the run.

#include "converter/conv_settings.h"
#include "converter/convlog_runner.h"

#include <QDialog>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace conv {

class DirLists;

class frmLog : public QDialog {
  Q_OBJECT
 public:
  frmLog(const ConvSettings& settings, int convKind, ConvlogRunner& runner, QWidget* parent = nullptr);

  QComboBox* cmbTp = nullptr;    // the conversion types of the kind in use
  QLabel* lbTyp = nullptr;       // "IIS4以降：" / "IIS3ﾀｲﾌﾟ："
  QLabel* lbConv = nullptr;      // the file names the type reads and writes
  QComboBox* cmbKnd = nullptr;   // the five file kinds
  std::array<QRadioButton*, 2> Opt{};  // 個別選択, 全て
  std::array<QPushButton*, 2> Cmd{};   // 実行, ｷｬﾝｾﾙ
  DirLists* lists() const { return lists_; }
  bool running() const { return running_; }

  void reject() override;  // not while the conversions run

 signals:
  void conversionDone(const conv::RunResult& result);  // after each conversion

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void typeChosen(int type);
  void kindChosen();
  void updateEnabled();
  void runClicked();
  void setRunning(bool on);

  const ConvSettings settings_;
  const int convKind_;
  ConvlogRunner& runner_;
  DirLists* lists_ = nullptr;
  bool running_ = false;
};

}  // namespace conv
