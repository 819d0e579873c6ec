#pragma once
// The converter's version window: the shared one with the converter's texts, its icon
// and the line of the operating system.

#include "platform/ui/frmAbout.h"

namespace conv {

class frmAbout : public ui::frmAbout {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* owner);
};

}  // namespace conv
