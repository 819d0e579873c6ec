#include "analyzer/options/tally_options.h"

#include "analyzer/store/log_parser.h"
#include "analyzer/store/session.h"
#include "common/settings_store.h"
#include "common/text_utils.h"

#include <QStringList>

namespace {

struct HomePageGroup {
  const char* text;
  const char* marker;
};
// "pl,cgi" is recognised by "pl" alone.
constexpr HomePageGroup kGroups[kHomePageGroups] = {
    {"htm,html", "htm,html"}, {"asp", "asp"},         {"pl,cgi", "pl"},
    {"exe,com", "exe,com"},   {"bat,cmd", "bat,cmd"}, {"idc,htx", "idc,htx"},
};

const QString kSyukei = QStringLiteral("Syukei");
const QString kNotExt = QStringLiteral("NotExt");

}  // namespace

QString HomePageGroupText(int group) { return QString::fromUtf8(kGroups[group].text); }
QString HomePageGroupMarker(int group) { return QString::fromUtf8(kGroups[group].marker); }

QString StripEdgeCommas(const QString& text) {
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text[first] == u',') ++first;
  while (last > first && text[last - 1] == u',') --last;
  return text.mid(first, last - first);
}

TallyOptionsForm OpenTallyOptions(const Session& session) {
  const Preferences& p = session.prefs;
  TallyOptionsForm f;
  f.defaultDocs = p.defaultDocs;
  QString rest = p.homePageExts;
  for (int g = 0; g < kHomePageGroups; ++g) {
    if (!rest.contains(HomePageGroupMarker(g))) continue;
    f.groups[g] = true;
    rest = ReplaceAll(rest, HomePageGroupText(g), QString());
  }
  f.other = StripEdgeCommas(rest);
  f.dataTally = p.dataTallyChoice == 1 ? 1 : 0;
  // A mode this program does not know filters nothing (GetNotExtList), as mode 0 does.
  f.filterMode = p.notExtFlg >= 0 && p.notExtFlg < kFilterModes ? p.notExtFlg : 0;
  f.excluded = p.notExtTyp;
  return f;
}

bool HomePageChosen(const TallyOptionsForm& form) {
  for (bool ticked : form.groups)
    if (ticked) return true;
  return !form.other.trimmed().isEmpty();
}

QString HomePageExtsOf(const TallyOptionsForm& form) {
  QStringList parts;
  for (int g = 0; g < kHomePageGroups; ++g)
    if (form.groups[g]) parts << HomePageGroupText(g);
  const QString other = StripEdgeCommas(form.other);
  if (!other.isEmpty()) parts << other;
  return parts.join(u',');
}

bool SaveTallyOptions(const TallyOptionsForm& form, SettingsStore& store, Session& session) {
  Preferences& p = session.prefs;
  p.homePageExts = HomePageExtsOf(form);
  p.dataTallyChoice = form.dataTally == 1 ? 1 : 0;
  p.defaultDocs = form.defaultDocs;
  p.notExtFlg = form.filterMode;
  p.notExtTyp = form.excluded;
  store.write(kSyukei, QStringLiteral("DefHtml0"), p.defaultDocs[0]);
  store.write(kSyukei, QStringLiteral("DefHtml1"), p.defaultDocs[1]);
  store.write(kSyukei, QStringLiteral("HPc"), p.homePageExts);
  store.write(kSyukei, QStringLiteral("DTc"), qint64(p.dataTallyChoice));
  store.write(kNotExt, QStringLiteral("Flg"), qint64(p.notExtFlg));
  store.write(kNotExt, QStringLiteral("Typ"), p.notExtTyp);
  const bool written = store.sync();
  GetNotExtList(session);
  return written;
}
