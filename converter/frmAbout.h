#pragma once
// The converter's version window.

#include <QDialog>

class QLabel;

namespace conv {

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* owner);

  QLabel* versionLabel() const { return lblVersion; }
  QLabel* osLabel() const { return lblOS; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* lblVersion;
  QLabel* lblDescription;
  QLabel* lbURL;
  QLabel* lblOS;
};

}  // namespace conv
