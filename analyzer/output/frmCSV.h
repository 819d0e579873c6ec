#pragma once
// The output choice window: a hard copy of the window, or a CSV file of its rows.

#include "analyzer/output/csv_choice.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmCSV : public QDialog {
  Q_OBJECT
 public:
  // `csvDir` is the folder of names without one; "参照" changes it.
  explicit frmCSV(QString& csvDir, QWidget* parent = nullptr);

  OutputChoiceResult choice() const { return result_; }
  QStringList history() const;

  std::array<QRadioButton*, 2> Opt{};
  QCheckBox* Check1 = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* cmbFile = nullptr;
  std::array<QPushButton*, 3> Cmd{};  // OK, ｷｬﾝｾﾙ, 参照

  void done(int r) override;  // writes the history, however the window closes

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void optionChosen();
  void okClicked();
  void browse();
  void completeName();
  void setHistory(const QStringList& h);

  QString& csvDir_;
  OutputChoiceResult result_;
  bool historyWritten_ = false;
};
