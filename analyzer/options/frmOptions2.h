#pragma once
// The aggregation options window: default documents, what counts as a home page, and
// which log lines the import leaves out.

#include "analyzer/options/tally_options.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct Session;

class frmOptions2 : public QDialog {
  Q_OBJECT
 public:
  // Opens on the session's values; "OK" changes them and the store.
  explicit frmOptions2(Session& session, QWidget* parent = nullptr);

  // What the controls hold now.
  TallyOptionsForm form() const;

  std::array<QLineEdit*, 2> txtDefault{};
  std::array<QCheckBox*, kHomePageGroups> chkHP{};
  QLineEdit* txtOther = nullptr;  // "他"
  std::array<QRadioButton*, 2> optData{};
  std::array<QRadioButton*, kFilterModes> optNotExt{};
  QLineEdit* txtNotExt = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  void filterChosen();
  void okClicked();

  Session& session_;
  QButtonGroup* dataGroup_ = nullptr;
  QButtonGroup* notExtGroup_ = nullptr;
};
