#pragma once
// A writer that would encode nothing refuses instead of saving an empty file, so that every
// file a writer reports as written reads back. The refusal is an exception so that the
// writer's boundary logs it once, with the writer's context.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"

namespace kivcaptioning::detail {

[[noreturn]] inline void RefuseNothingToWrite() {
  throw std::runtime_error("nothing to write: no caption of the list holds text");
}

inline bool HoldsText(const CaptionList& list) {
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  return std::any_of(captions.begin(), captions.end(),
                     [](const std::shared_ptr<Caption>& caption) { return caption && !caption->IsEmpty(true); });
}

}  // namespace kivcaptioning::detail
