#pragma once
// The target URL selector of a tally window: the choice of URLs ("指定URL" among them) and
// the specified-URL box with its history, kept in the window's own settings section.

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;
class SettingsStore;
struct Preferences;
struct TallyRequestInfo;

class TargetUrlSelector {
 public:
  // `label` is the caption of `pattern`, usable and unusable with it.
  TargetUrlSelector(QWidget& label, QComboBox& choice, QComboBox& pattern, QString historySection);

  // Fills both boxes: the stored history, then the choice and pattern the list window asked for.
  void open(const SettingsStore& store, const TallyRequestInfo& request);
  // After choice `index`: the pattern box is usable only for "指定URL", emptied otherwise;
  // `takeFocus` puts the cursor into it when it becomes usable.
  void chosen(int index, bool takeFocus);
  // The condition of what is selected; a specified pattern goes into the history.
  QString condition(const Preferences& prefs);
  QStringList history() const;
  void save(SettingsStore& store) const;

 private:
  QWidget& label_;
  QComboBox& choice_;
  QComboBox& pattern_;
  QString section_;
};
