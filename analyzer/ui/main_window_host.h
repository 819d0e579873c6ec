#pragma once
// What windows other than the main window need of it: its caption, status bar, view
// commands and the "正常ｱｸｾｽ分のみ対象" switch. frmMain implements it; widget tests may
// implement it in a few lines.

#include <QString>

class QMdiArea;
class QWidget;
struct Session;

class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;
  virtual Session& session() = 0;
  virtual QMdiArea* mdiArea() = 0;
  virtual QWidget* window() = 0;
  virtual QString caption() const = 0;
  virtual void setCaption(const QString& caption) = 0;
  // panel 1 status text, panel 2 save file text
  virtual void setStatusText(int panel, const QString& text) = 0;
  virtual QString statusText(int panel) const = 0;
  // Enables or disables the view commands, the switch and their menu items together.
  virtual void toolOn(bool enabled) = 0;
  virtual bool viewCommandsEnabled() const = 0;
  virtual bool normalAccessOnly() const = 0;  // the switch
  // A list window's tally button (0 URL tally, 1 URL by date, 2 weekday and hour,
  // 3 address by URL), after it has set the tally request: opens that window modally.
  virtual void openTallyWindow(int button) = 0;
};
