#pragma once
// The re-search of a list window ("更　新") under the run-time error report.

#include <functional>

enum class ResearchEnd {
  Shown,        // the new rows are in the grid
  KeepRows,     // Ignore, or the error passed on: the window keeps the rows it shows
  CloseWindow,  // Abort: the window is to close
};

// Runs `open` (which puts the new rows into the grid or throws) until it succeeds or the
// answer to the report is other than Retry.
ResearchEnd RunResearch(const std::function<void()>& open);
