/*
 * Turns how store::guarded ended running `open` into what the list window does: Done shows the
 * rows, GiveUp closes the window, and Skipped or PassOn keep the rows.
 */
#include "analyzer/browse/list_research.h"

#include "analyzer/store/guarded_step.h"

ResearchEnd RunResearch(const std::function<void()>& open) {
  store::StepError error;
  switch (store::guarded(open, error)) {
    case store::StepEnd::Done: return ResearchEnd::Shown;
    case store::StepEnd::GiveUp: return ResearchEnd::CloseWindow;
    case store::StepEnd::Skipped:
    case store::StepEnd::PassOn: break;
  }
  return ResearchEnd::KeepRows;
}
