#pragma once
// The check of the settings window before its settings are taken: every choice made,
// the folders there (created when missing), convlog found.

#include "converter/conv_settings.h"
#include "converter/iis_env.h"
#include "platform/ui/prompter.h"

#include <QString>

namespace conv {

// What the settings window holds.
struct ConfForm {
  int convKind = 0;
  int selectedType = -1;   // selection of the type list of convKind
  bool logFromIis = true;  // "IISの設定環境", else "場所を指定"
  QString logBox;
  bool outBelowLog = true; // "上記ﾛｸﾞﾌｧｲﾙ場所の下層ﾃﾞｨﾚｸﾄﾘ", else "場所を指定"
  QString outBox;
  bool dailyRun = false;   // "ﾛｸﾞ出力の翌日 ...", else "自動実行しない"
  QString runTimeBox;
  bool exeFromIis = true;  // "IISのｲﾝｽﾄｰﾙﾃﾞｨﾚｸﾄﾘ内", else "場所を指定"
  QString exeBox;
  bool autoStart = false;
};

// Where the window takes the user after a refusal.
enum class ConfFocus {
  None,
  TypeList,   // the shown type list
  LogOwn,     // select "場所を指定" of the log folder frame
  OutOwn,     // ... of the output frame
  ExeOwn,     // ... of the convlog frame
  ExeBox,     // focus the convlog folder's box
};

struct ConfCheck {
  bool ok = false;
  // The settings as far as the check came; the window keeps them either way.
  ConvSettings settings;
  // The message to show on a refusal (empty title: already reported, as a failed
  // folder creation is) and where the user goes next.
  QString title;
  QString text;
  ui::MsgBox style = ui::MsgStopOk;
  ConfFocus moveTo = ConfFocus::None;
};

// Checks `form` step by step, the first refusal ending it. Folders of one's own and the
// output folder below the log folder are created (one level) when no file can be
// written there; a creation that fails is reported through RunErrReport.
ConfCheck ChkConf(const ConfForm& form, const IisEnv& env, const ConvSettings& current);

}  // namespace conv
