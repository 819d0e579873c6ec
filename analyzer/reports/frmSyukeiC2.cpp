#include "analyzer/reports/frmSyukeiC2.h"

#include "analyzer/reports/tally_query.h"

#include <QComboBox>
#include <QGridLayout>

frmSyukeiC2::frmSyukeiC2(MainWindowHost& host, BrowseState& state, QWidget* parent)
    : TallyFrame(TallyReport::UrlTime, host, state, parent) {
  cmbDate = new QComboBox(Picture1);
  cmbDate->setToolTip(QStringLiteral("接続日時の集計方式を選択"));
  cmbDate->addItems(TimeBucketNames());
  cmbDate->setCurrentIndex(InitialTimeBucket(state.viewSpan.calendarDays));
  // As wide as its entries: the column it sits in takes what the window gains.
  panelLayout()->addWidget(cmbDate, 2, 5, Qt::AlignLeft);
  addBusyControl(cmbDate);
  connect(cmbDate, &QComboBox::activated, this, [this] { Jiko(); });
}

int frmSyukeiC2::bucket() const { return cmbDate ? cmbDate->currentIndex() : 0; }
