#include "common/file_checks.h"

#include "common/show_msg.h"
#include "platform/ui/prompter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace {

std::function<void(int)> fatalExit = [](int code) { std::_Exit(code); };

const QString kTitle = QStringLiteral("ﾌｧｲﾙ確認ｴﾗｰ");

enum class Search { Found, NotFound, Reported };

bool hasWildcards(const QString& s) { return s.contains(u'*') || s.contains(u'?'); }

// One directory search. Errors are answered here with the boxes of the file check.
Search search(const QString& path, QString* foundName) {
  if (path.isEmpty()) return Search::NotFound;
  for (;;) {
    const int cut = path.lastIndexOf(u'/') + 1;
    const QString folder = cut > 0 ? path.left(cut) : QStringLiteral("./");
    const QString name = path.mid(cut);
    const QByteArray folderBytes = QFile::encodeName(folder);
    int err = 0;
    if (name.isEmpty() || path.contains(QChar(0)) || name.toUtf8().size() > NAME_MAX ||
        folderBytes.size() > PATH_MAX) {
      err = ENAMETOOLONG;
    } else {
      DIR* dir = opendir(folderBytes.constData());
      if (!dir) {
        err = errno;
      } else {
        const QRegularExpression re(
            QRegularExpression::wildcardToRegularExpression(name, QRegularExpression::UnanchoredWildcardConversion),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression anchored(QRegularExpression::anchoredPattern(re.pattern()),
                                          QRegularExpression::CaseInsensitiveOption);
        const bool wild = hasWildcards(name);
        Search result = Search::NotFound;
        errno = 0;
        while (dirent* e = readdir(dir)) {
          const QString entry = QFile::decodeName(e->d_name);
          if (entry == u"." || entry == u"..") continue;
          const bool match = wild ? anchored.match(entry).hasMatch()
                                  : entry.compare(name, Qt::CaseInsensitive) == 0;
          if (!match) continue;
          struct stat st;
          if (stat(QFile::encodeName(folder + entry).constData(), &st) == 0 && S_ISREG(st.st_mode)) {
            // An exact spelling wins over a case-folded one.
            if (foundName) *foundName = entry;
            result = Search::Found;
            if (wild || entry == name) break;
          }
        }
        closedir(dir);
        return result;
      }
    }
    switch (err) {
      case ENOMEDIUM:
        if (ShowMsg(kTitle, QStringLiteral("フロッピー ディスクをドライブに入れてください。"), ui::MsgWarnOkCancel) == ui::ButtonOk)
          continue;
        return Search::Reported;
      case ENOENT:
      case ENOTDIR:
      case EACCES:
      case ENODEV:
      case ENXIO:
        ShowMsg(kTitle, QStringLiteral("ドライブまたはパスが見つかりません:") + path, ui::MsgWarnOk);
        return Search::Reported;
      case ENAMETOOLONG:
      case EINVAL:
      case EILSEQ:
        ShowMsg(kTitle,
                QStringLiteral("ファイル名またはファイル番号が不正です：") + path +
                    QStringLiteral("\r\n(存在しないドライブ・ディレクトリのファイルを指定した可能性があります。)"),
                ui::MsgWarnOk);
        return Search::Reported;
      default:
        ShowMsg(kTitle,
                QStringLiteral("予期しないエラー #") + QStringLiteral(" ") + QString::number(err) +
                    QStringLiteral("が発生しました。") + QString::fromLocal8Bit(std::strerror(err)),
                ui::MsgStopOk);
        fatalExit(1);
        return Search::Reported;
    }
  }
}

}  // namespace

bool FileExists(const QString& path) { return search(path, nullptr) == Search::Found; }

QString FindFirstMatch(const QString& path) {
  QString name;
  return search(path, &name) == Search::Found ? name : QString();
}

bool CanWriteDir(const QString& folder) {
  QFile f(folder + QStringLiteral("dmy.dmy"));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  f.close();
  return f.remove();
}

void setFatalExitHandler(std::function<void(int)> handler) {
  fatalExit = handler ? std::move(handler) : [](int code) { std::_Exit(code); };
}
