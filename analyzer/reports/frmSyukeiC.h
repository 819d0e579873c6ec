#pragma once
// The cross tally of client addresses by target URL.

#include "analyzer/reports/tally_frame_gui.h"

class frmSyukeiC : public TallyFrame {
 public:
  frmSyukeiC(MainWindowHost& host, BrowseState& state, QWidget* parent = nullptr)
      : TallyFrame(TallyReport::ClientUrl, host, state, parent) {}
};
