#pragma once
// The display options window: the columns "選択情報のみ" keeps, the private address
// patterns and the log file dialog at start.

#include "analyzer/browse/browse_state.h"
#include "analyzer/options/display_options.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
struct Preferences;

class frmOptions : public QDialog {
  Q_OBJECT
 public:
  // Opens on the preferences in memory; "OK" changes them, the store and `fieldFlags`.
  frmOptions(Preferences& prefs, std::array<int, kLogColumnCount>& fieldFlags, QWidget* parent = nullptr);

  // What the controls hold now.
  DisplayOptionsForm form() const;

  QCheckBox* chkOpenFlg = nullptr;
  QListWidget* lstField = nullptr;
  QCheckBox* chkStandard = nullptr;
  std::array<QLineEdit*, kPrivatePatternRows> txtIP{};
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;

 private:
  void okClicked();

  Preferences& prefs_;
  std::array<int, kLogColumnCount>& fieldFlags_;
};
