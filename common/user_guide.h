#pragma once
// The user's guide: a document beside the program, opened with the desktop's program
// for it. The help menu and the help kind of the common dialogs both open it here.

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

// The guide's file name, and where it is looked for: in the program's folder (ends in "/"),
// then in the documentation folder of the installation the program belongs to
// (<prefix>/share/doc/tavrin/ for a program in <prefix>/bin/).
QString GuideFileName();
QStringList GuidePlaces(const QString& appDir);
// The first place that holds the guide; the one beside the program when none does.
QString GuidePath(const QString& appDir);
// The maker's web page, from which a missing guide can be downloaded.
QString MakerUrl();

// Hands a document or web address to whatever shows it; false when that failed.
using UrlOpener = std::function<bool(const QUrl&)>;

enum class GuideOutcome {
  Opened,   // the guide went to the opener
  Missing,  // no guide: the user was told, and offered the maker's page
  Failed,   // the guide is there, but the opener refused it; nothing was shown
};

// Opens the guide found from the program's folder with `open`. When it is missing, says so in an
// "ｴﾗｰ" box that offers the maker's page, and opens that page with `open` on Yes (saying so
// when nothing opens it).
GuideOutcome ShowGuide(const QString& appDir, const UrlOpener& open);

// The help menu's command: ShowGuide, and when nothing on the desktop takes the guide, an
// "ｴﾗｰ" box naming the file, so that the user can open it by hand.
GuideOutcome OpenGuide(const QString& appDir, const UrlOpener& open);

// "<file> を開くプログラムを起動できません。" with a hint to open it by hand: what the user
// is told when the desktop has no program for a file (or web address) that we open for them.
QString CannotOpenText(const QString& fileOrAddress);
