#include "converter/conv_types.h"

#include "common/zone_text.h"

#include <iterator>

namespace conv {
namespace {

const ConvType kIis3[] = {
    {"ｽﾀﾝﾀﾞｰﾄﾞ形式のIPｱﾄﾞﾚｽをﾄﾞﾒｲﾝ名(ｺﾝﾋﾟｭｰﾀ名)に変換", " -t none -nm:20000 ", "INyymmdd.log --> NCyymmdd.log",
     "IN", 0},
    {"NCSA形式のIPｱﾄﾞﾚｽをﾄﾞﾒｲﾝ名(ｺﾝﾋﾟｭｰﾀ名)に変換", " -t none -dm:20000 ", "NCyymmdd.log --> NCSAmmddyy.log", "NC",
     1},
    {"ｽﾀﾝﾀﾞｰﾄﾞ形式をNCSA形式に変換(IPｱﾄﾞﾚｽ変換)", " -t ncsa:%Z -nm:20000 ", "INyymmdd.log --> NCSAyymmdd.log", "IN",
     0},
    {"ｽﾀﾝﾀﾞｰﾄﾞ形式をNCSA形式に変換(IPｱﾄﾞﾚｽ変換無)", " -t ncsa:%Z ", "INyymmdd.log --> NCSAyymmdd.log", "IN", 0},
    {"ｽﾀﾝﾀﾞｰﾄﾞ形式をEMWAC形式に変換(IPｱﾄﾞﾚｽ変換)", " -t emwac -nm:20000 ", "INyymmdd.log --> HSyymmdd.log", "IN", 0},
    {"ｽﾀﾝﾀﾞｰﾄﾞ形式をEMWAC形式に変換(IPｱﾄﾞﾚｽ変換無)", " -t emwac ", "INyymmdd.log --> HSyymmdd.log", "IN", 0},
};

const ConvType kIis4[] = {
    {"IISﾛｸﾞ形式のIPｱﾄﾞﾚｽをﾄﾞﾒｲﾝ名(ｺﾝﾋﾟｭｰﾀ名)に変換", " -ii -d -t none ", "INyymmdd.log --> INyymmdd.log.dns", "IN", 0},
    {"NCSA形式のIPｱﾄﾞﾚｽをﾄﾞﾒｲﾝ名(ｺﾝﾋﾟｭｰﾀ名)に変換", " -in -d -t none ", "NCyymmdd.log --> NCyymmdd.log.dns", "NC", 1},
    {"IISﾛｸﾞ形式をNCSA形式に変換(IPｱﾄﾞﾚｽ変換)", " -ii -d -l1 -t ncsa ", "INyymmdd.log --> INmmddyy.log.ncsa.dns", "IN",
     0},
    {"IISﾛｸﾞ形式をNCSA形式に変換(IPｱﾄﾞﾚｽ変換無)", " -ii -l1 -t ncsa ", "INyymmdd.log --> INmmddyy.log.ncsa", "IN", 0},
    {"W3C拡張形式をNCSA形式に変換(IPｱﾄﾞﾚｽ変換)", " -ie -d -t ncsa ", "EXyymmdd.log --> EXyymmdd.log.ncsa.dns", "EX", 2},
    {"W3C拡張形式をNCSA形式に変換(IPｱﾄﾞﾚｽ変換無)", " -ie -t ncsa ", "EXyymmdd.log --> EXyymmdd.log.ncsa", "EX", 2},
    {"W3C拡張形式のIPｱﾄﾞﾚｽをﾄﾞﾒｲﾝ名(ｺﾝﾋﾟｭｰﾀ名)に変換", " -ie -d -t none ", "EXyymmdd.log --> EXyymmdd.log.dns", "EX", 2},
};

QString g_zoneText;

}  // namespace

int typeCount(int kind) {
  if (kind == KindIis3) return int(std::size(kIis3));
  if (kind == KindIis4) return int(std::size(kIis4));
  return 0;
}

const ConvType* convType(int kind, int type) {
  if (type < 0 || type >= typeCount(kind)) return nullptr;
  return kind == KindIis3 ? &kIis3[type] : &kIis4[type];
}

QStringList typeListTexts(int kind) {
  QStringList texts;
  for (int i = 0; i < typeCount(kind); ++i) texts << QString::fromUtf8(convType(kind, i)->listText);
  return texts;
}

QString typeLabel(int kind, int type) {
  const ConvType* t = convType(kind, type);
  return t ? QString::fromUtf8(t->label) : QString();
}

QString typePrefix(int kind, int type) {
  const ConvType* t = convType(kind, type);
  return QString::fromLatin1(t ? t->prefix : "IN");
}

const QString& ZoneText() {
  if (g_zoneText.isEmpty()) g_zoneText = MachineZoneText();
  return g_zoneText;
}

void setZoneText(const QString& text) { g_zoneText = text; }

QString optionsText(int kind, int type, const QString& zoneText) {
  const ConvType* t = convType(kind, type);
  if (!t) return {};
  QString text = QString::fromUtf8(t->options);
  text.replace(QStringLiteral("%Z"), zoneText);
  return text;
}

QString quoteIfBlank(const QString& path) {
  return path.contains(u' ') ? u'"' + path + u'"' : path;
}

CommandLine buildCommand(const QString& exeDir, int kind, int type, const QString& outDir, const QString& logFile,
                         const QString& zoneText) {
  CommandLine c;
  c.program = exeDir + QStringLiteral("/convlog");
  const QString rest = optionsText(kind, type, zoneText) + QStringLiteral("-o ") + quoteIfBlank(outDir) + u' ' +
                       quoteIfBlank(logFile);
  c.text = c.program + rest;
  c.arguments = splitArguments(rest);
  return c;
}

QStringList splitArguments(const QString& text) {
  QStringList args;
  QString cur;
  bool quoted = false;
  bool any = false;  // "" still makes an (empty) argument
  for (const QChar ch : text) {
    if (ch == u'"') {
      quoted = !quoted;
      any = true;
    } else if (ch == u' ' && !quoted) {
      if (any) args << cur;
      cur.clear();
      any = false;
    } else {
      cur += ch;
      any = true;
    }
  }
  if (any) args << cur;
  return args;
}

}  // namespace conv
