#pragma once
// The analyzer's frame: menus, tool bar with the view commands, the MDI area for the
// log list windows, and the four-panel status bar.

#include "analyzer/browse/browse_state.h"
#include "analyzer/ui/main_window_host.h"
#include "analyzer/store/import_run.h"
#include "analyzer/store/session.h"

#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QUrl;
class StatusPanel;
struct ServerConnection;
class ViewController;

class frmMain : public QMainWindow, public MainWindowHost {
  Q_OBJECT
 public:
  // Loads the window: placement, settings, tool bar, status bar. Show it with
  // showAtStart(), then hand it the command line.
  explicit frmMain(Session session, QWidget* parent = nullptr);
  ~frmMain() override;

  void showAtStart();
  // Opens what the command line names; with nothing usable and "OpenFlg" 1, the log
  // file dialog.
  void openCommandLine(const QStringList& arguments);

  // MainWindowHost
  Session& session() override { return session_; }
  QMdiArea* mdiArea() override { return mdi_; }
  QWidget* window() override { return this; }
  QString caption() const override;
  void setCaption(const QString& caption) override;
  void setStatusText(int panel, const QString& text) override;
  QString statusText(int panel) const override;
  void toolOn(bool enabled) override;
  bool viewCommandsEnabled() const override;
  bool normalAccessOnly() const override;
  void openTallyWindow(int button) override;

  BrowseState& browseState() { return browse_; }

  // The commands.
  void LogOpen(int mode);
  void MdbOpen(int mode);
  void SaveCommand();
  void SaveAsCommand();
  // "ｻｰﾊﾞｰに接続": a server's rows become the current data.
  void ConnectCommand();
  // Makes the rows of a server the connection window connected to the current data and
  // opens the all-addresses view on them.
  void openServer(const ServerConnection& connection);
  // "閉じる": closes the windows and ends the current data (a server connection too).
  void CloseCommand();
  // "HTMLﾚﾎﾟｰﾄ出力": the report of the current list window's view.
  void ReportCommand();
  void ToolCmdClick(int index);
  void EnvironmentReset();
  void OptionsCommand();
  void Options2Command();
  void HelpCommand();
  void AboutCommand();
  void ConverterCommand();
  // Ping (or, with `trace`, route trace) of an address asked for in a small window.
  void PingCommand(bool trace);

  // How the program ends at once, skipping the exit steps (after the environment reset).
  void setProgramEnd(std::function<void()> end) { programEnd_ = std::move(end); }
  // How documents and web pages are opened; false when nothing could open it.
  void setUrlOpener(std::function<bool(const QUrl&)> open) { openUrl_ = std::move(open); }
  // Whether the program was ended without its exit steps.
  bool endedWithoutUnload() const { return endedWithoutUnload_; }

  // Controls, by their designed names, for the tests and the tool bar.
  QAction* menuItem(const QString& name) const;
  QPushButton* toolCmd(int index) const { return ToolCmd[size_t(index)]; }
  QCheckBox* check1() const { return Check1; }
  QToolBar* toolBar() const { return tbToolBar; }
  QAction* toolButton(const QString& key) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void buildMenus();
  void ToolMake();
  void buildStatusBar();
  void applyPlacement();
  void widenForStatusText();
  void readSettings();
  QAction* addItem(QMenu* menu, const QString& name, const QString& text,
                   void (frmMain::*slot)() = nullptr);
  bool closeCurrentWork();
  void unloadChildren(bool lastFirst);
  void runOpen(OpenOutcome (*run)(Session&, ImportObserver&));
  void setSaveEnabled(bool enabled);
  void showCurrentServer();
  void endCurrentData();
  void SaveServerAs();
  void check1Changed(bool checked);
  void fillWindowMenu();
  void arrange(int how);
  void updateClock();
  int winState() const;

  Session session_;
  QString caption_;
  BrowseState browse_;
  std::unique_ptr<ViewController> views_;
  QMdiArea* mdi_ = nullptr;
  QToolBar* tbToolBar = nullptr;
  std::array<QPushButton*, 6> ToolCmd{};
  QCheckBox* Check1 = nullptr;
  QMenu* windowMenu_ = nullptr;
  std::array<QLabel*, 4> panels_{};
  StatusPanel* status1_ = nullptr;  // panels_[0]
  QTimer* clock_ = nullptr;
  bool startMaximized_ = false;
  bool serverReadOnly_ = false;  // the server's login may only read
  bool designedSize_ = false;  // no stored size: the window opens at the program's choice
  QRect restoredTwips_, restoredPixels_;
  bool unloaded_ = false;
  bool endedWithoutUnload_ = false;
  std::function<void()> programEnd_;
  std::function<bool(const QUrl&)> openUrl_;
};
