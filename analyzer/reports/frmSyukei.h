/*
 * A TallyFrame fixed to TallyReport::Url; host, state and parent pass straight through.
 */
#pragma once
// The URL tally

#include "analyzer/reports/tally_frame_gui.h"

class frmSyukei : public TallyFrame {
 public:
  frmSyukei(MainWindowHost& host, BrowseState& state, QWidget* parent = nullptr)
      : TallyFrame(TallyReport::Url, host, state, parent) {}
};
