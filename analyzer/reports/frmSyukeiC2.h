#pragma once
// The cross tally of target URLs by time bucket (hour, date, weekday, month, quarter,
// year, day of the month); choosing a bucket runs it again at once.

#include "analyzer/reports/tally_frame_gui.h"

class QComboBox;

class frmSyukeiC2 : public TallyFrame {
 public:
  frmSyukeiC2(MainWindowHost& host, BrowseState& state, QWidget* parent = nullptr);

  QComboBox* cmbDate = nullptr;

 protected:
  int bucket() const override;
};
