#include "analyzer/reports/target_url_gui.h"

#include "analyzer/browse/browse_state.h"
#include "analyzer/browse/list_texts.h"
#include "analyzer/browse/url_history.h"
#include "analyzer/browse/view_query.h"
#include "analyzer/store/session.h"
#include "analyzer/ui/history_combo.h"
#include "common/settings_store.h"

#include <QComboBox>

TargetUrlSelector::TargetUrlSelector(QWidget& label, QComboBox& choice, QComboBox& pattern, QString historySection)
    : label_(label), choice_(choice), pattern_(pattern), section_(std::move(historySection)) {}

void TargetUrlSelector::open(const SettingsStore& store, const TallyRequestInfo& request) {
  pattern_.addItems(UrlHistory(section_).read(store));
  pattern_.setCurrentIndex(-1);
  if (!request.specifiedUrl.isEmpty()) pattern_.setEditText(request.specifiedUrl);
  choice_.addItems(TargetUrlChoices());
  choice_.setCurrentIndex(request.targetChoice);
  chosen(choice_.currentIndex(), false);
  pattern_.setToolTip(TargetUrlTip());
}

void TargetUrlSelector::chosen(int index, bool takeFocus) {
  ui::showSpecifiedUrlBox(label_, pattern_, index == TargetSpecified, takeFocus);
}

QString TargetUrlSelector::condition(const Preferences& prefs) {
  const TargetUrlCondition target =
      BuildTargetUrlCondition(choice_.currentIndex(), pattern_.currentText(), prefs.defaultDocs, prefs.homePageExts);
  if (target.historyEntry) {
    QStringList h = history();
    if (UrlHistory(section_).add(h, *target.historyEntry)) ui::showComboHistory(pattern_, h);
  }
  return target.condition;
}

QStringList TargetUrlSelector::history() const { return ui::comboHistory(pattern_); }

void TargetUrlSelector::save(SettingsStore& store) const { UrlHistory(section_).write(store, history()); }
