#pragma once
// The converter's settings window and main window: where the logs are, where the
// converted files go, when the daily run comes and where convlog is. Confirming sends
// the program to the tray, where the daily run waits.

#include "converter/clock.h"
#include "converter/conv_settings.h"
#include "converter/convlog_runner.h"
#include "converter/environment_check.h"
#include "converter/iis_env.h"
#include "converter/schedule.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace conv {

class ConvTray;
struct ConfCheck;

// The folder picker and the manual conversion, opened by "参照" and "手動実行".
struct ConvWindowHooks {
  // Returns the chosen folder, or `pickedDir` unchanged when cancelled.
  std::function<QString(QWidget* parent, const QString& pickedDir, const QString& ownDir)> pickDir;
  // Runs the manual conversion window modally; `done` hears every conversion's result.
  std::function<void(QWidget* parent, const ConvSettings& settings, int convKind, ConvlogRunner& runner,
                     std::function<void(const RunResult&)> done)>
      runManual;
};

// Where the program stands on this machine.
struct ConvPlaces {
  QString ownDir;      // the converter's folder, no trailing "/"
  QString programPath; // the converter itself, for the autostart entry
  QString windowsDir;  // what "%SystemRoot%" stands for
  QString systemDir;   // where the converter's own convlog is
};

class frmConv : public QWidget {
  Q_OBJECT
 public:
  // `trayAvailable` answers whether the desktop has a tray (the real question when empty).
  frmConv(ConvPlaces places, ConvWindowHooks hooks, const Clock& clock, std::function<bool()> trayAvailable = {},
          QWidget* parent = nullptr);
  ~frmConv() override;

  // The start: the server's values, the stored settings into the window, the environment
  // check, the tray; then to the tray, or on screen when something is missing. convlog's
  // version is asked for without waiting: the start ends when it answers (startUpDone).
  void startUp();

  // "確定": false when the check refused.
  bool confirm();
  // Shows the window from the tray and stops the daily timer.
  void showFromTray();
  // Removes the tray icon and ends the program (emits programEnded).
  void endProgram();
  void showAbout();

  bool formReady() const { return FormReady; }
  int convKind() const { return ConvKind; }
  const ConvSettings& settings() const { return settings_; }
  const IisEnv& iisEnv() const { return iis_; }
  const EnvCheck& envCheck() const { return env_; }
  DailySchedule& schedule() { return dailySchedule_; }
  ConvlogRunner& runner() { return runner_; }
  ConvTray& tray() { return *tray_; }
  // Whether the window stands in for the tray, minimized.
  bool parkedMinimized() const { return parked_; }

 signals:
  void programEnded();
  void startUpDone();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildLayout();
  void finishStartUp();
  QComboBox* typeList(int kind) const;
  void onKindChanged(int kind);
  void onTypeChanged(int kind);
  void onLogOption(bool own);
  void onOutOption(bool own);
  void onTimeOption(bool daily);
  void onExeOption(bool own);
  void pick(QLineEdit* box);
  void manualRun();
  bool runChkConf();
  void moveUserTo(int focus);
  void applyW3CTime();
  void ShowNextRunDate();
  void showStatus(const QString& text, bool ok);
  // The status line's server and convlog versions; recheckVersion asks convlog again and
  // refreshes them while they are on show.
  void showVersion();
  void recheckVersion();
  void showRunResult(const RunResult& r);
  void goToTray();
  void startTimer();
  bool runTimeBoxLeft();

  ConvPlaces places_;
  ConvWindowHooks hooks_;
  const Clock& clock_;
  ConvSettings settings_;
  IisEnv iis_;
  EnvCheck env_;
  int ConvKind = 0;
  bool FormReady = false;
  bool parked_ = false;
  bool versionShown_ = false;
  bool checkingTime_ = false;
  ConvlogRunner runner_;
  DailySchedule dailySchedule_;
  ConvTray* tray_;

  QComboBox* cmbTyp3;
  QComboBox* cmbTyp4;
  QComboBox* cmbVer;
  QLabel* lbConv;
  QRadioButton* optLog[2];
  QRadioButton* optConv[2];
  QRadioButton* optTime[2];
  QRadioButton* optExe[2];
  QLabel* lbLogDir;   // the server's log folder
  QLabel* lbConvDir;  // the output folder below the log folder
  QLabel* lbNextRun;  // the next daily run's date
  QLabel* lbExeDir;   // the server's convlog folder
  QLineEdit* txtLog;
  QLineEdit* txtConv;
  QLineEdit* txtExe;
  QLineEdit* txtGo;
  QPushButton* cmdRefLog;
  QPushButton* cmdRefConv;
  QPushButton* cmdRefExe;
  QPushButton* cmdManual;
  QCheckBox* chkStart;
  QLabel* lbMsg;
  QPushButton* cmdConfirm;
  QPushButton* cmdEnd;
  QPushButton* cmdAbout;
};

}  // namespace conv
