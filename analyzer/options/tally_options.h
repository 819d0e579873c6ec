#pragma once
// The rules of the aggregation options window: how the stored home-page extensions
// spread over its boxes, what "OK" refuses, and what it keeps.

#include <QString>
#include <array>

struct Session;
class SettingsStore;

constexpr int kHomePageGroups = 6;
constexpr int kFilterModes = 4;

// The check box captions; each also stands for the text written when it is ticked.
QString HomePageGroupText(int group);
// The text whose presence ticks a group's box when the window opens.
QString HomePageGroupMarker(int group);

// What the window's controls hold.
struct TallyOptionsForm {
  std::array<QString, 2> defaultDocs;
  std::array<bool, kHomePageGroups> groups{};
  QString other;         // "他": further extensions, as typed
  int dataTally = 0;     // 0 "ﾎｰﾑﾍﾟｰｼﾞ集計対象以外", 1 "すべてを対象"
  int filterMode = 0;    // 0 to 3
  QString excluded;      // the extension box of filter mode 2
};

// Commas removed from the start, then from the end; blanks and inner commas stay.
QString StripEdgeCommas(const QString& text);

// The controls as the window opens on the session's values. A group is ticked when the
// stored list holds its marker anywhere (so "aspx" ticks "asp"); its text is then taken
// out of the list, and what remains goes into "他".
TallyOptionsForm OpenTallyOptions(const Session& session);

// The refusal of "OK": no box ticked and nothing but blanks in "他".
bool HomePageChosen(const TallyOptionsForm& form);

// The ticked groups' texts in box order, then "他" without its edge commas, joined by ",".
QString HomePageExtsOf(const TallyOptionsForm& form);

// "OK" after the check: the values go into the session and the store (default documents,
// home pages, data tally choice, filter mode, excluded extensions, in that order), and
// the import's URL filter list is rebuilt at once. The store is written out; returns
// whether that succeeded.
bool SaveTallyOptions(const TallyOptionsForm& form, SettingsStore& store, Session& session);
