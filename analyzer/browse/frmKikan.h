#pragma once
// The period window: start and end day among the days of the loaded data, and the
// weekdays to keep.

#include "analyzer/browse/browse_state.h"

#include <QDate>
#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class frmKikan : public QDialog {
  Q_OBJECT
 public:
  frmKikan(const QDate& dataFirst, const QDate& dataLast, BrowseState& state, QWidget* parent = nullptr);

  QLabel* lbAllDay = nullptr;
  std::array<QComboBox*, 2> Combo1{};
  std::array<QCheckBox*, 8> Check1{};     // 0 "全曜日", 1..7 Sunday..Saturday
  std::array<QPushButton*, 3> Command2{};  // specified period, whole period, cancel

  void runSpecified();  // "実行（指定期間）"
  void runWhole();      // "実行（全期間）"

 private:
  void allDaysToggled(bool on);
  void listChanged(int which);

  QDate first_, last_;
  BrowseState& state_;
  bool watching_ = false;
  std::array<int, 2> lastPos_{};
};
