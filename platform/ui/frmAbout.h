#pragma once
// The version window of both programs. Each program gives its own texts and look; the
// window lays them out the same way, and the address opens in the browser on a click.

#include <QDialog>
#include <QIcon>

class QLabel;

namespace ui {

struct AboutContent {
  QString title;            // drawn large, with a white shadow below and to the right
  int titleGrowth = 0;      // points over the window's font
  int shadowOffset = 1;     // pixels
  QString description;      // several lines
  QString url;
  QIcon icon;               // null: none; else shown to the left of the texts
  QString osLine;           // "": none
  Qt::WindowFlags flags;
};

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  frmAbout(const AboutContent& content, QWidget* owner);

  QLabel* versionLabel() const { return lblVersion; }
  QLabel* osLabel() const { return lblOS; }  // null without an OS line

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLabel* lblVersion = nullptr;
  QLabel* lblDescription = nullptr;
  QLabel* lbURL = nullptr;
  QLabel* lblOS = nullptr;
};

}  // namespace ui
