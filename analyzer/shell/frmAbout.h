#pragma once
// The version window.

#include <QDialog>

class QLabel;

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* owner);

  QLabel* versionLabel() const { return lblVersion; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* lblVersion;
  QLabel* lblDescription;
  QLabel* lbURL;
};
