#pragma once
// The analyzer's version window: the shared one with the analyzer's texts.

#include "platform/ui/frmAbout.h"

class frmAbout : public ui::frmAbout {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* owner);
};
